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
std::function<void()> beforePlacingForTesting;

QByteArray Native(const QString& name)
{
    return QFile::encodeName(name);
}

// The canonical path of the file at path; throws code 7 when there is none.
QString CanonicalFile(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        throw ImageIOException(7);
    return canonical;
}

// The status of the entry of that name in the folder, a link not followed; throws code 7 when it
// cannot be had.
struct stat EntryStatus(const OpenFolder& folder, const QString& name)
{
    struct stat status;
    if (::fstatat(folder.Descriptor(), Native(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        throw ImageIOException(7);
    return status;
}

// The name, when it names a regular file in the folder that this process may write; throws code 7
// otherwise. A file without any write permission bit counts as read-only for root as well.
QString WritableFile(const OpenFolder& folder, const QString& name)
{
    const struct stat status = EntryStatus(folder, name);
    if (!S_ISREG(status.st_mode) || (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(folder.Descriptor(), Native(name).constData(), W_OK, 0) != 0)
        throw ImageIOException(7);
    return name;
}

// The target's owner and group where the process may give them (as root), else its group where
// the process belongs to it; otherwise the file stays the saver's.
void TakeOwnership(int fd, const struct stat& target)
{
    if (::fchown(fd, target.st_uid, target.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), target.st_gid);
}
} // namespace

FileReplacement::FileReplacement(const QString& path)
    : FileReplacement(QFileInfo(CanonicalFile(path)))
{
}

FileReplacement::FileReplacement(const QFileInfo& target)
    : folder(target.absolutePath())
    , name(WritableFile(folder, target.fileName()))
    , newFile(folder, SaveFilePrefix(name))
{
    RemoveSaveLeftovers(folder, name);
}

FileIdentity FileReplacement::Commit(const std::optional<FileIdentity>& expected)
{
    const int fd = newFile.Descriptor();
    const struct stat targetStatus = EntryStatus(folder, name);
    TakeOwnership(fd, targetStatus);
    if (::fchmod(fd, targetStatus.st_mode & 07777) != 0 || ::fsync(fd) != 0)
        throw ImageIOException(7);
    const std::optional<FileIdentity> written = FileIdentity::OfDescriptor(fd);
    if (!written || !expected || FileIdentity::OfEntry(folder.Descriptor(), name) != expected)
        throw ImageIOException(7);
    if (beforePlacingForTesting)
        beforePlacingForTesting();
    const int former = ::openat(folder.Descriptor(), Native(name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (!newFile.Replace(name)) {
        if (former >= 0)
            ::close(former);
        throw ImageIOException(7);
    }
    CloseInBackground(former);
    folder.Sync();
    return *written;
}

void SetBeforePlacingPhotoForTesting(std::function<void()> action)
{
    beforePlacingForTesting = std::move(action);
}
