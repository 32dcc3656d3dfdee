/*
 * Reads a file's status into a FileIdentity, either from an open descriptor or from an entry in an
 * open folder without following a link. A failed status call yields no identity.
 */
#include "platform/FileIdentity.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Widens every status field to fixed-width integers, so the defaulted == compares all seven of
// them.
FileIdentity FromStatus(const struct stat& status)
{
    FileIdentity identity;
    identity.device = uint64_t(status.st_dev);
    identity.inode = uint64_t(status.st_ino);
    identity.size = int64_t(status.st_size);
    identity.modifiedSeconds = int64_t(status.st_mtim.tv_sec);
    identity.modifiedNanoseconds = int64_t(status.st_mtim.tv_nsec);
    identity.changedSeconds = int64_t(status.st_ctim.tv_sec);
    identity.changedNanoseconds = int64_t(status.st_ctim.tv_nsec);
    return identity;
}
} // namespace

std::optional<FileIdentity> FileIdentity::OfDescriptor(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return FromStatus(status);
}

std::optional<FileIdentity> FileIdentity::OfEntry(int folder, const QString& name)
{
    struct stat status;
    // With AT_SYMLINK_NOFOLLOW, a link at the name yields the link's own identity, not that of the
    // file it points to.
    if (::fstatat(folder, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FromStatus(status);
}
