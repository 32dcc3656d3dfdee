#include "system/StaleLockFile.h"

#include <QByteArrayList>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {

using Outcome = LockFileCheck::Outcome;

// The most of a lock file that is read to find its owner; QLockFile writes a few short lines.
constexpr qsizetype OwnerBytes = 4096;

std::function<void()>& RemovalStep()
{
    static std::function<void()> step;
    return step;
}

// The lock that removers of the lock at the path take, the one QLockFile's own removal takes.
QString RemoversLockPath(const QString& path)
{
    return path + QStringLiteral(".rmlock");
}

LockFileCheck MayTry(QString why = {})
{
    return {Outcome::MayTry, std::move(why)};
}

LockFileCheck NotALockFile(const QString& path, FileOwner owner)
{
    const char* what = owner == FileOwner::User ? "a regular file of the user's own" : "a regular file";
    return {Outcome::NotALockFile,
            QStringLiteral("something else than %1 stands at %2").arg(QLatin1String(what), path)};
}

// `what` failed on the path with the error.
LockFileCheck Untested(const char* what, const QString& path, int error)
{
    return {Outcome::Untested, QStringLiteral("cannot %1 %2 (%3), so it is kept")
                                   .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)))};
}

// The start of the file from its first byte; none, with errno set, when it cannot be read.
std::optional<QByteArray> ReadStart(int descriptor)
{
    QByteArray contents(OwnerBytes, '\0');
    qsizetype total = 0;
    while (total < contents.size()) {
        const ssize_t count = ::pread(descriptor, contents.data() + total, contents.size() - total, total);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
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

// What keeps the open lock file at the path by its owner and its age now: none when no live
// holder can have it.
std::optional<LockFileCheck> KeptBecause(const QString& path, int descriptor)
{
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return Untested("look at", path, errno);
    const std::optional<QByteArray> contents = ReadStart(descriptor);
    if (!contents)
        return Untested("read", path, errno);
    if (const std::optional<pid_t> holder = OwnerOnThisHost(*contents)) {
        if (IsRunning(*holder))
            return MayTry(QStringLiteral("%1 is held by process %2").arg(path).arg(*holder));
        return std::nullopt;
    }
    if (!IsOwnerlessLockStale(status))
        return MayTry(QStringLiteral("%1 names no holder but is too young to be taken over").arg(path));
    return std::nullopt;
}

// True when the path names the open file; none, with errno set, when the path cannot be looked at.
std::optional<bool> NamesFile(const QByteArray& name, int descriptor)
{
    struct stat atPath
    {
    };
    struct stat opened
    {
    };
    if (::lstat(name.constData(), &atPath) != 0)
        return errno == ENOENT ? std::optional(false) : std::nullopt;
    if (::fstat(descriptor, &opened) != 0)
        return std::nullopt;
    return atPath.st_dev == opened.st_dev && atPath.st_ino == opened.st_ino;
}

// Looks at a lock's place without following a link: nothing there (`missing` then set) or a
// regular file of an owner the caller takes is what QLockFile may open there without following a
// link or waiting; for anything else, the check that says why.
std::optional<LockFileCheck> PlaceFails(const QString& path, FileOwner owner, bool& missing)
{
    struct stat status
    {
    };
    const bool found = ::lstat(QFile::encodeName(path).constData(), &status) == 0;
    missing = !found && errno == ENOENT;
    if (!found)
        return missing ? std::nullopt : std::optional(Untested("look at", path, errno));
    if (!IsRegularFileOf(status, owner))
        return NotALockFile(path, owner);
    return std::nullopt;
}

// Removes the lock file judged stale, open at `descriptor`, while holding the removers' lock: it
// judges the file again there and removes it only when no holder keeps it natively locked and the
// path still names it.
LockFileCheck RemoveStale(const QString& path, int descriptor)
{
    const QString removersPath = RemoversLockPath(path);
    QLockFile removers(removersPath);
    if (!removers.tryLock(0)) {
        if (removers.error() == QLockFile::LockFailedError)
            return MayTry(QStringLiteral("another process is removing %1").arg(path));
        return {Outcome::Untested, QStringLiteral("cannot make %1, so %2 is kept").arg(removersPath, path)};
    }
    if (std::optional<LockFileCheck> kept = KeptBecause(path, descriptor))
        return *kept;
    if (RemovalStep())
        RemovalStep()();
    int locked;
    do
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EWOULDBLOCK)
        return MayTry(QStringLiteral("%1 is locked by a live holder").arg(path));
    if (locked != 0)
        return Untested("test the native lock of", path, errno);
    const QByteArray name = QFile::encodeName(path);
    const std::optional<bool> same = NamesFile(name, descriptor);
    if (!same)
        return Untested("look at", path, errno);
    if (*same && ::unlink(name.constData()) != 0 && errno != ENOENT)
        return Untested("remove", path, errno);
    return MayTry();
}

} // namespace

LockFileCheck ClearStaleLockFile(const QString& path, FileOwner owner)
{
    bool missing = false;
    if (std::optional<LockFileCheck> fails = PlaceFails(path, owner, missing))
        return *fails;
    if (missing)
        return MayTry();
    // QLockFile opens the removers' lock whenever it finds the lock stale by its own rules.
    if (std::optional<LockFileCheck> fails = PlaceFails(RemoversLockPath(path), owner, missing))
        return *fails;
    const int descriptor = OpenOwnRegularFile(path, O_RDONLY, owner);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return MayTry();
        // Something else than a lock file has taken the lock file's place since the look above.
        if (errno == ELOOP || errno == EPERM)
            return NotALockFile(path, owner);
        return Untested("open", path, errno);
    }
    std::optional<LockFileCheck> kept = KeptBecause(path, descriptor);
    const LockFileCheck check = kept ? *kept : RemoveStale(path, descriptor);
    ::close(descriptor);
    return check;
}

void SetStaleLockRemovalStep(std::function<void()> step)
{
    RemovalStep() = std::move(step);
}
