#include "app/HandOverSegment.h"

#include "app/PathListCodec.h"
#include "app/UserRuntimeFile.h"
#include "system/OwnRegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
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
        errno = ENOMEM;
        return std::nullopt;
    }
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
    if (bytes.size() > HandOverSegmentSize)
        return Written::TooLong;
    // mkostemp makes a new file of this copy's own (O_EXCL, so never through a link) beside the list.
    QByteArray newFile = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int descriptor = ::mkostemp(newFile.data(), O_CLOEXEC);
    if (descriptor < 0)
        return Written::Failed;
    QFile file;
    bool written = false;
    if (file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
    } else {
        ::close(descriptor);
    }
    if (written && ::rename(newFile.constData(), QFile::encodeName(path).constData()) == 0)
        return Written::Whole;
    ::unlink(newFile.constData());
    return Written::Failed;
}

void HandOverSegment::Remove()
{
    if (Find() == State::Present)
        ::unlink(QFile::encodeName(path).constData());
}
