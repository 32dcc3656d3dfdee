#include "platform/FileReplacement.h"

#include "platform/ImageIOException.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool SyncPath(const QString& path, int flags)
{
    const int fd = ::open(Native(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}
} // namespace

FileReplacement::FileReplacement(const QString& path)
{
    const QFileInfo info(path);
    target = info.canonicalFilePath();
    if (target.isEmpty() || !QFileInfo(target).isFile() || ::access(Native(target).constData(), W_OK) != 0)
        throw ImageIOException(7);
    const QFileInfo resolved(target);
    QByteArray pattern = Native(resolved.absolutePath() + "/." + resolved.fileName() + ".XXXXXX");
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        throw ImageIOException(7);
    ::close(fd);
    newPath = QFile::decodeName(pattern);
}

FileReplacement::~FileReplacement()
{
    if (!committed)
        ::unlink(Native(newPath).constData());
}

void FileReplacement::Commit()
{
    struct stat targetStatus;
    if (::stat(Native(target).constData(), &targetStatus) != 0 ||
        ::chmod(Native(newPath).constData(), targetStatus.st_mode & 07777) != 0 || !SyncPath(newPath, O_WRONLY) ||
        ::rename(Native(newPath).constData(), Native(target).constData()) != 0)
        throw ImageIOException(7);
    committed = true;
    SyncPath(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
}
