#include "system/StaleLockFile.h"

#include <QByteArrayList>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most of a lock file that is read to find its owner; QLockFile writes a few short lines.
constexpr qsizetype OwnerBytes = 4096;

bool IsLockFile(const struct stat& status, LockFileOwner owner)
{
    return S_ISREG(status.st_mode) && (owner == LockFileOwner::Anyone || status.st_uid == ::geteuid());
}

int OpenWithoutFollowing(const QByteArray& path)
{
    int descriptor;
    do
        descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The start of the file; empty when it cannot be read.
QByteArray ReadStart(int descriptor)
{
    QByteArray contents(OwnerBytes, '\0');
    qsizetype total = 0;
    while (total < contents.size()) {
        const ssize_t count = ::read(descriptor, contents.data() + total, contents.size() - total);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return QByteArray();
        if (count == 0)
            break;
        total += count;
    }
    contents.truncate(total);
    return contents;
}

// The process that the lock file names when it is one of this host. QLockFile's first three lines
// are the holder's process id, its program's name and its host's name; without all three, or with
// anything else in the first or the last, the owner cannot be told.
std::optional<pid_t> OwnerOnThisHost(const QByteArray& contents)
{
    const QByteArrayList lines = contents.split('\n');
    if (lines.size() < 4)
        return std::nullopt;
    bool isNumber = false;
    const qlonglong pid = lines[0].toLongLong(&isNumber);
    if (!isNumber || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    if (lines[2] != QSysInfo::machineHostName().toUtf8())
        return std::nullopt;
    return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// True when the file's modification time lies more than OwnerlessLockStaleAfter before now, or
// after it (a clock set back).
bool IsOwnerlessLockStale(const struct stat& status)
{
    using namespace std::chrono;
    const system_clock::time_point modified(
        duration_cast<system_clock::duration>(seconds(status.st_mtim.tv_sec) + nanoseconds(status.st_mtim.tv_nsec)));
    const system_clock::duration age = system_clock::now() - modified;
    return age > OwnerlessLockStaleAfter || -age > OwnerlessLockStaleAfter;
}

// Removes the judged file, unless a holder keeps a native lock on it or another file has taken its
// place in the meantime; the native lock held while removing keeps two removers from removing a
// file that a third has just made.
void Remove(const QByteArray& path, int descriptor, const struct stat& judged)
{
    if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat now
    {
    };
    if (::lstat(path.constData(), &now) == 0 && now.st_dev == judged.st_dev && now.st_ino == judged.st_ino)
        ::unlink(path.constData());
}

} // namespace

bool ClearStaleLockFile(const QString& path, LockFileOwner owner)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::lstat(name.constData(), &status) != 0)
        return errno == ENOENT;
    if (!IsLockFile(status, owner))
        return false;
    const int descriptor = OpenWithoutFollowing(name);
    if (descriptor < 0 && errno == ENOENT)
        return true;
    if (descriptor < 0 && errno == ELOOP)
        return false;
    if (descriptor >= 0 && (::fstat(descriptor, &status) != 0 || !IsLockFile(status, owner))) {
        ::close(descriptor);
        return false;
    }
    // A file that cannot be opened is judged by its age alone.
    const std::optional<pid_t> holder = OwnerOnThisHost(descriptor >= 0 ? ReadStart(descriptor) : QByteArray());
    if (holder ? !IsRunning(*holder) : IsOwnerlessLockStale(status))
        Remove(name, descriptor, status);
    if (descriptor >= 0)
        ::close(descriptor);
    return true;
}
