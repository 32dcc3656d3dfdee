#include "platform/PendingFile.h"

#include "platform/ImageIOException.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QString RandomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
    return suffix;
}
} // namespace

PendingFile::PendingFile(const QString& folder, const QString& prefix)
    : folder(folder)
    , prefix(prefix)
{
    fd = ::open(Native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        unnamed = true;
        path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    } else {
        QByteArray pattern = Native(folder + '/' + prefix + "XXXXXX");
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            throw ImageIOException(7);
        path = QFile::decodeName(pattern);
    }
    // Nobody else has opened the file yet, so the lock is granted at once; a file system without
    // flock leaves the file unlocked.
    ::flock(fd, LOCK_EX | LOCK_NB);
}

PendingFile::~PendingFile()
{
    ::close(fd);
    if (!unnamed && !placed)
        ::unlink(Native(path).constData());
}

bool PendingFile::Replace(const QString& target)
{
    QString linked = path;
    if (unnamed && !LinkUnderFreeName(linked))
        return false;
    if (::rename(Native(linked).constData(), Native(target).constData()) != 0) {
        if (unnamed)
            ::unlink(Native(linked).constData());
        return false;
    }
    placed = true;
    return true;
}

bool PendingFile::TakeName(int openFolder, const QString& name)
{
    if (::linkat(AT_FDCWD, Native(path).constData(), openFolder, Native(name).constData(),
                 unnamed ? AT_SYMLINK_FOLLOW : 0) != 0)
        return false;
    if (!unnamed)
        ::unlink(Native(path).constData());
    placed = true;
    return true;
}

// Links the unnamed file into its folder under the prefix and a free random suffix.
bool PendingFile::LinkUnderFreeName(QString& linked) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        linked = folder + '/' + prefix + RandomSuffix();
        if (::linkat(AT_FDCWD, Native(path).constData(), AT_FDCWD, Native(linked).constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}
