#include "platform/FileReplacement.h"

#include "platform/CloseInBackground.h"
#include "platform/ImageIOException.h"
#include "platform/SaveLeftovers.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// The canonical path of a regular file this process may write, or nothing. A file without any
// write permission bit counts as read-only for root as well.
QString WritableFile(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat status;
    if (canonical.isEmpty() || ::stat(Native(canonical).constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(Native(canonical).constData(), W_OK) != 0)
        throw ImageIOException(7);
    return canonical;
}

QString FolderOf(const QString& file)
{
    return QFileInfo(file).absolutePath();
}

// The target's owner and group where the process may give them (as root), else its group where
// the process belongs to it; otherwise the file stays the saver's.
void TakeOwnership(int fd, const struct stat& target)
{
    if (::fchown(fd, target.st_uid, target.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), target.st_gid);
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

FileReplacement::FileReplacement(const QString& path)
    : target(WritableFile(path))
    , newFile(FolderOf(target), SaveFilePrefix(target))
{
    RemoveSaveLeftovers(target);
}

FileIdentity FileReplacement::Commit(const std::optional<FileIdentity>& expected)
{
    const int fd = newFile.Descriptor();
    struct stat targetStatus;
    if (::stat(Native(target).constData(), &targetStatus) != 0)
        throw ImageIOException(7);
    TakeOwnership(fd, targetStatus);
    if (::fchmod(fd, targetStatus.st_mode & 07777) != 0 || ::fsync(fd) != 0)
        throw ImageIOException(7);
    const std::optional<FileIdentity> written = FileIdentity::OfDescriptor(fd);
    if (!written || !expected || FileIdentity::OfPath(target) != expected)
        throw ImageIOException(7);
    const int former = ::open(Native(target).constData(), O_RDONLY | O_CLOEXEC);
    if (!newFile.Replace(target)) {
        if (former >= 0)
            ::close(former);
        throw ImageIOException(7);
    }
    CloseInBackground(former);
    SyncFolder(FolderOf(target));
    return *written;
}
