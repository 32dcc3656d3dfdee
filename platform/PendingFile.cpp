#include "platform/PendingFile.h"

#include "platform/DescriptorPath.h"
#include "platform/ImageIOException.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool namedForTesting = false;

QByteArray Native(const QString& name)
{
    return QFile::encodeName(name);
}

// Code 7, or where the folder's file system did not take the file's name (too long for it, or
// holding what it cannot store), a text that says so.
[[noreturn]] void ThrowNotMade(int error)
{
    if (error == ENAMETOOLONG || error == EINVAL || error == EILSEQ)
        throw ImageIOException(QCoreApplication::translate(
            "QObject", "Unable to write image: the file system of its folder does not take the name of the new file "
                       "beside it. A shorter name may help."));
    throw ImageIOException(7);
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

PendingFile::PendingFile(const OpenFolder& folder, const QString& prefix)
    : folder(folder)
    , prefix(prefix)
{
    fd = namedForTesting ? -1 : ::openat(folder.Descriptor(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        path = DescriptorPath(fd);
    } else {
        // The folder's path through its descriptor keeps mkostemp in the folder.
        QByteArray pattern = Native(folder.PathOf(prefix + "XXXXXX"));
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0)
            ThrowNotMade(errno);
        path = QFile::decodeName(pattern);
        name = Native(QFileInfo(path).fileName());
    }
    // Nobody else has opened the file yet, so the lock is granted at once; a file system without
    // flock leaves the file unlocked.
    ::flock(fd, LOCK_EX | LOCK_NB);
}

PendingFile::~PendingFile()
{
    ::close(fd);
    if (!name.isEmpty() && !placed)
        ::unlinkat(folder.Descriptor(), name.constData(), 0);
}

bool PendingFile::Replace(const QString& target)
{
    QByteArray linked = name;
    if (name.isEmpty() && !LinkUnderFreeName(linked)) {
        if (errno != EEXIST)
            ThrowNotMade(errno);
        return false;
    }
    if (!IsThisFile(linked) ||
        ::renameat(folder.Descriptor(), linked.constData(), folder.Descriptor(), Native(target).constData()) != 0) {
        if (name.isEmpty() && IsThisFile(linked))
            ::unlinkat(folder.Descriptor(), linked.constData(), 0);
        return false;
    }
    placed = true;
    // Between the check and the rename the name may have been given to something else, which the
    // rename then put in the target's place.
    return IsThisFile(Native(target));
}

bool PendingFile::TakeName(const QString& newName)
{
    if (!name.isEmpty() && !IsThisFile(name)) {
        errno = ESTALE;
        return false;
    }
    if (::linkat(AT_FDCWD, Native(path).constData(), folder.Descriptor(), Native(newName).constData(),
                 name.isEmpty() ? AT_SYMLINK_FOLLOW : 0) != 0)
        return false;
    if (!name.isEmpty())
        ::unlinkat(folder.Descriptor(), name.constData(), 0);
    placed = true;
    return true;
}

// Links the unnamed file into its folder under the prefix and a free random suffix.
bool PendingFile::LinkUnderFreeName(QByteArray& linked) const
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        linked = Native(prefix + RandomSuffix());
        if (::linkat(AT_FDCWD, Native(path).constData(), folder.Descriptor(), linked.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool PendingFile::IsThisFile(const QByteArray& entry) const
{
    struct stat own
    {
    };
    struct stat named
    {
    };
    return ::fstat(fd, &own) == 0 &&
           ::fstatat(folder.Descriptor(), entry.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

void MakeNamedPendingFilesForTesting(bool always)
{
    namedForTesting = always;
}
