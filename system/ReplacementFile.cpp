/*
 * Replaces a file by writing a hidden new file beside it and renaming it over the target, all
 * relative to one held folder descriptor. Calls go Open, Write, optionally Sync, then Commit. The
 * destructor closes what is left and unlinks a new file that never took the target's name.
 */
#include "system/ReplacementFile.h"

#include "system/NameLimit.h"
#include "system/NewOwnFile.h"
#include "system/OpenUninterrupted.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::function<void()> beforeReplacingForTesting;

const QByteArray NewFileMark = ".new-";
// The random part: up to eight hexadecimal digits.
constexpr qsizetype RandomPartLength = 8;

// The start of the new file's name for the target: "." + the target's name, cut short, never inside
// a character, where the whole name would not fit the folder's limit, + ".new-".
QByteArray NewFilePrefix(int folder, const QByteArray& target)
{
    // Room for the target's part: the folder's limit less the dot, the mark and eight random
    // digits, clamped to 0..size. With a limit of 255 and a mark of 5 bytes, 255-1-5-8 = 241 bytes
    // are kept.
    qsizetype keep =
        std::clamp<qsizetype>(FolderNameLimit(folder) - 1 - NewFileMark.size() - RandomPartLength, 0, target.size());
    // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut never falls inside a
    // character.
    while (keep > 0 && keep < target.size() && (uchar(target[keep]) & 0xC0) == 0x80)
        --keep;
    return '.' + target.left(keep) + NewFileMark;
}
} // namespace

ReplacementFile::ReplacementFile(const QString& path)
    : path(path)
    , name(QFile::encodeName(QFileInfo(path).fileName()))
{
}

ReplacementFile::~ReplacementFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
    if (!newName.isEmpty())
        ::unlinkat(folder, newName.constData(), 0);
    if (folder >= 0)
        ::close(folder);
}

int ReplacementFile::Open(NewFileMode mode)
{
    // A folder that may be written but not read is held as well.
    folder = OpenUninterrupted(QFileInfo(path).path(), O_PATH | O_DIRECTORY);
    if (folder < 0)
        return errno;
    struct stat target
    {
    };
    // Only a regular file lends its bits; a missing target, a link (not followed) or another type
    // falls back to 0666 less the umask.
    const bool likeTarget = mode == NewFileMode::LikeTarget && TargetStatus(&target) == 0 && S_ISREG(target.st_mode);
    const QByteArray prefix = NewFilePrefix(folder, name);
    descriptor = MakeNewOwnFile(
        folder, [&prefix] { return prefix + QByteArray::number(QRandomGenerator::global()->generate(), 16); }, O_WRONLY,
        &newName, mode == NewFileMode::OwnerOnly ? 0600 : 0666);
    if (descriptor < 0)
        return errno;
    // The umask narrowed the mode it was made with; the target's bits are given back as they were.
    if (likeTarget && ::fchmod(descriptor, target.st_mode & 0777) != 0)
        return errno;
    return 0;
}

int ReplacementFile::TargetStatus(struct stat* status, bool followLink) const
{
    return ::fstatat(folder, name.constData(), status, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

bool ReplacementFile::TargetWritable() const
{
    return ::faccessat(folder, name.constData(), W_OK, AT_SYMLINK_NOFOLLOW) == 0 || errno == ENOENT;
}

int ReplacementFile::Write(const QByteArray& contents)
{
    // A short write goes on from where it stopped and EINTR retries; a zero return, which would
    // loop forever, becomes EIO.
    for (qsizetype written = 0; written < contents.size();) {
        const ssize_t result = ::write(descriptor, contents.constData() + written, contents.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return result < 0 ? errno : EIO;
        written += result;
    }
    return 0;
}

int ReplacementFile::Sync()
{
    if (::fsync(descriptor) != 0)
        return errno;
    synced = true;
    return 0;
}

int ReplacementFile::Commit(unsigned renameFlags)
{
    int error = synced ? 0 : Sync();
    // The descriptor is closed even when the sync failed; a close error counts only when nothing
    // failed before it.
    if (::close(descriptor) != 0 && error == 0)
        error = errno;
    descriptor = -1;
    if (error != 0)
        return error;
    if (beforeReplacingForTesting)
        beforeReplacingForTesting();
    if (::renameat2(folder, newName.constData(), folder, name.constData(), renameFlags) != 0)
        return errno;
    newName.clear();
    return 0;
}

int ReplacementFile::SyncFolder() const
{
    // The held folder is opened with O_PATH, which fsync cannot use, so a readable descriptor is
    // opened on "." within it.
    const int readable = OpenUninterruptedIn(folder, ".", O_RDONLY | O_DIRECTORY);
    if (readable < 0)
        return errno;
    const int error = ::fsync(readable) == 0 ? 0 : errno;
    ::close(readable);
    return error;
}

void SetBeforeReplacingForTesting(std::function<void()> action)
{
    beforeReplacingForTesting = std::move(action);
}
