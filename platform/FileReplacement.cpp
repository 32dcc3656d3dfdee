#include "platform/FileReplacement.h"

#include "platform/CloseInBackground.h"
#include "platform/DescriptorPath.h"
#include "platform/ImageIOException.h"
#include "platform/OpenThroughOwnedLinks.h"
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

// The folder the photo at path lies in, open, and its name there. As root the path is walked as its
// load walked it (OpenThroughOwnedLinks), a link of another user's followed only to what is hers, so
// that root replaces no entry such a link leads to; otherwise the path's canonical form is taken.
// Throws code 7, or the walk's refusal, when there is none.
std::pair<int, QFileInfo> TargetFolder(const QString& path)
{
    if (::geteuid() != 0) {
        const QFileInfo canonical(QFileInfo(path).canonicalFilePath());
        if (canonical.filePath().isEmpty())
            throw ImageIOException(7);
        return {::open(Native(canonical.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC), canonical};
    }
    QString refusal;
    ReachedEntry reached;
    if (!WalkThroughOwnedLinks(path, &refusal, &reached)) {
        if (!refusal.isEmpty())
            throw ImageIOException(refusal);
        throw ImageIOException(7);
    }
    return {reached.folder, QFileInfo(QFile::decodeName(reached.folderPath + '/' + reached.name))};
}

// The target's name in the folder, opened once without following a link or waiting for a writer,
// where it is a regular file that this process may write, with a write permission bit for everyone
// (root too) and, where one is expected, the expected file; throws code 7 otherwise.
int OpenWritableFile(const OpenFolder& folder, const QString& name, const std::optional<FileIdentity>& expected)
{
    const QByteArray native = Native(name);
    const int fd = ::openat(folder.Descriptor(), native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status
    {
    };
    if (fd < 0)
        throw ImageIOException(7);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::faccessat(folder.Descriptor(), native.constData(), W_OK, 0) != 0 ||
        (expected && FileIdentity::OfDescriptor(fd) != expected)) {
        ::close(fd);
        throw ImageIOException(7);
    }
    return fd;
}

// The target's owner and group where the process may give them (as root), else its group where
// the process belongs to it; otherwise the file stays the saver's.
void TakeOwnership(int fd, const struct stat& target)
{
    if (::fchown(fd, target.st_uid, target.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), target.st_gid);
}
} // namespace

FileReplacement::FileReplacement(const QString& path, const std::optional<FileIdentity>& expected)
    : FileReplacement(TargetFolder(path), expected)
{
}

FileReplacement::FileReplacement(const std::pair<int, QFileInfo>& targetFolder,
                                 const std::optional<FileIdentity>& expected)
    : folder(targetFolder.first, targetFolder.second.absolutePath())
    , name(targetFolder.second.fileName())
    , newFile(folder, SaveFilePrefix(folder, name))
    , target(OpenWritableFile(folder, name, expected))
    , expected(expected)
{
    RemoveSaveLeftovers(folder, name);
}

FileReplacement::~FileReplacement()
{
    CloseInBackground(target);
}

QString FileReplacement::TargetPath() const
{
    return DescriptorPath(target);
}

FileIdentity FileReplacement::Commit()
{
    const int fd = newFile.Descriptor();
    struct stat targetStatus
    {
    };
    if (::fstat(target, &targetStatus) != 0)
        throw ImageIOException(7);
    TakeOwnership(fd, targetStatus);
    if (::fchmod(fd, targetStatus.st_mode & 07777) != 0 || ::fsync(fd) != 0)
        throw ImageIOException(7);
    if (!expected || FileIdentity::OfEntry(folder.Descriptor(), name) != expected)
        throw ImageIOException(7);
    if (beforePlacingForTesting)
        beforePlacingForTesting();
    // The former file is freed by the last close of its descriptor, in the background.
    if (!newFile.Replace(name))
        throw ImageIOException(7);
    folder.Sync();
    const std::optional<FileIdentity> written = FileIdentity::OfDescriptor(fd);
    if (!written)
        throw ImageIOException(7);
    return *written;
}

void SetBeforePlacingPhotoForTesting(std::function<void()> action)
{
    beforePlacingForTesting = std::move(action);
}
