/*
 * Keeps the hand-over's path list in a file of the user's runtime folder. Find classifies what
 * stands at the path, and ReadList and WriteList work only through checked opens and whole-file
 * replacement, so a link or another user's file is never read or written.
 */
#include "app/HandOverSegment.h"

#include "app/PathListCodec.h"
#include "app/UserRuntimeFile.h"
#include "system/OwnRegularFile.h"
#include "system/WholeRegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

HandOverSegment::HandOverSegment(const QString& key)
    : path(UserRuntimeFile(key, QStringLiteral(".list")))
{
}

HandOverSegment::State HandOverSegment::Find() const
{
    struct stat status
    {
    };
    // lstat does not follow a link, so a link at the path counts as Unusable.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? State::Missing : State::Unusable;
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() ? State::Present : State::Unusable;
}

bool HandOverSegment::Create()
{
    switch (Find()) {
    case State::Present:
        return true;
    case State::Missing:
        // A missing segment is made by writing an empty list.
        return WriteList({}) == Written::Whole;
    case State::Unusable:
        break;
    }
    return false;
}

std::optional<QStringList> HandOverSegment::ReadList() const
{
    const int descriptor = OpenOwnRegularFile(path, O_RDONLY);
    if (descriptor < 0)
        return errno == ENOENT ? std::optional(QStringList()) : std::nullopt;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        // ENOMEM makes the caller treat this as a passing shortage and try again later.
        errno = ENOMEM;
        return std::nullopt;
    }
    // At most HandOverSegmentSize bytes are read; anything beyond them is ignored.
    const QByteArray bytes = file.read(HandOverSegmentSize);
    if (file.error() != QFileDevice::NoError) {
        errno = EIO;
        return std::nullopt;
    }
    return DecodePathList(bytes.constData(), bytes.size());
}

HandOverSegment::Written HandOverSegment::WriteList(const QStringList& paths)
{
    const QByteArray bytes = EncodePathList(paths);
    // An over-long list returns TooLong without touching the file, so the old list stays.
    if (bytes.size() > HandOverSegmentSize)
        return Written::TooLong;
    // Only this user may read the list, as in the runtime folder it lies in.
    return ReplaceWholeRegularFile(path, bytes, 0600) == 0 ? Written::Whole : Written::Failed;
}

void HandOverSegment::Remove()
{
    // Only a regular file of the user's own is unlinked; anything else at the path is left.
    if (Find() == State::Present)
        ::unlink(QFile::encodeName(path).constData());
}
