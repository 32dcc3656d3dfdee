#include "system/RecordsFile.h"

#include "system/ErrorCodes.h"
#include "system/Folders.h"
#include "system/LinkTarget.h"
#include "system/RemoveEndedRecordsCopies.h"
#include "system/ReplacementFile.h"
#include "system/StaleLockFile.h"
#include "system/SystemModes.h"
#include "system/TrustedFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {

// How often a change looks again for a lock that another holds: often enough that it finds the
// lock free between the changes of busy peers.
constexpr std::chrono::milliseconds LockRetry {10};

// The mode of the machine's records that root keeps in the system's folders: 0644, every user's to
// read, as the system's package tools write their files there.
constexpr mode_t SystemsRecordsMode = SystemsFileMode;

// Replaces the file whole, a link followed to the file it leads to, within the folder held from
// the moment the file is judged (ReplacementFile): where the system's modes hold (GetsSystemsModes)
// with the mode SystemsRecordsMode whatever the umask; elsewhere a replaced file keeps its
// permission bits exactly, whatever the umask, and a new one gets 0666 less the umask. A file this process may not write stays.
bool ReplaceWhole(const QString& path, const QByteArray& contents)
{
    const bool systemsMode = GetsSystemsModes(path);
    ReplacementFile file(FileBehindLinks(path));
    return file.Open(systemsMode ? ReplacementFile::NewFileMode::OwnerOnly
                                 : ReplacementFile::NewFileMode::LikeTarget) == 0 &&
           file.TargetWritable() && (!systemsMode || ::fchmod(file.Descriptor(), SystemsRecordsMode) == 0) &&
           file.Write(contents) == 0 && file.Commit() == 0;
}

// Says on stderr why the lock at the path could not be had, the whole wait long where `waited`.
bool ReportLockNotHad(const QString& path, const QString& why, bool waited = false)
{
    const QString within = waited ? QStringLiteral(" within %1 s").arg(RecordsFile::LockWait.count()) : QString();
    std::fprintf(stderr, "Could not take the lock %s%s: %s\n", QFile::encodeName(path).constData(),
                 within.toLocal8Bit().constData(), why.toLocal8Bit().constData());
    return false;
}

QString LockErrorText(QLockFile::LockError error)
{
    return error == QLockFile::PermissionError ? QStringLiteral("no permission to make it")
                                               : QStringLiteral("it cannot be made");
}

// Takes the lock at the path within RecordsFile::LockWait, looking before each try at what stands
// in its place (ClearStaleLockFile): a lock that no live holder can have is taken over, a live
// holder's never, nor one that this process cannot open and test, and anything but a regular file
// in its place is never touched. Says why on stderr when it fails.
bool TakeLock(QLockFile& lock, const QString& path)
{
    lock.setStaleLockTime(0);
    const QDeadlineTimer deadline(RecordsFile::LockWait);
    for (;;) {
        const LockFileCheck check = ClearStaleLockFile(path, FileOwner::Anyone);
        if (check.outcome == LockFileCheck::Outcome::NotALockFile)
            return ReportLockNotHad(path, check.why);
        if (check.outcome == LockFileCheck::Outcome::MayTry) {
            if (lock.tryLock(0))
                return true;
            if (lock.error() != QLockFile::LockFailedError)
                return ReportLockNotHad(path, LockErrorText(lock.error()));
        }
        if (deadline.hasExpired())
            return ReportLockNotHad(path, check.why.isEmpty() ? QStringLiteral("another process holds it") : check.why,
                                    true);
        std::this_thread::sleep_for(LockRetry);
    }
}

// True when the records lie in a folder that this process trusts (TrustedFolder): root never reads
// nor changes records where another user could put something else in their place. Says why not
// on stderr.
bool InTrustedFolder(const QString& path)
{
    if (path.isEmpty()) {
        std::fprintf(stderr, "The records have no folder: there is no home to find them in\n");
        return false;
    }
    const QString why = WhyFolderIsNotTrusted(QFileInfo(path).absolutePath());
    if (why.isEmpty())
        return true;
    std::fprintf(stderr, "The records %s cannot be used: %s\n", QFile::encodeName(path).constData(),
                 why.toLocal8Bit().constData());
    return false;
}

} // namespace

RecordsFile::RecordsFile(QString path)
    : path(std::move(path))
{
}

std::unique_ptr<RecordsCopy> RecordsFile::Read() const
{
    if (!InTrustedFolder(path))
        return nullptr;
    return RecordsCopy::OfFile(path, RecordsCopy::Use::Read);
}

int RecordsFile::Change(const std::function<int(QSettings&)>& change, bool createMissing) const
{
    if (!InTrustedFolder(path))
        return ErrorAccessDenied;
    struct stat status
    {
    };
    if (!createMissing && ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        if (MeansMissing(errno))
            return ErrorFileNotFound;
        std::fprintf(stderr, "The records %s cannot be read: %s\n", QFile::encodeName(path).constData(),
                     std::strerror(errno));
        return ErrorAccessDenied;
    }
    if (!MakeFolderPath(QFileInfo(path).absolutePath())) {
        std::fprintf(stderr, "No folder for the records %s, nor one that may be made for them\n",
                     QFile::encodeName(path).constData());
        return ErrorAccessDenied;
    }
    // Judged again once the folder is there: one that someone else made meanwhile is not taken.
    if (!InTrustedFolder(path))
        return ErrorAccessDenied;
    // The name QSettings gives its own lock for this file.
    const QString lockPath = path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (!TakeLock(lock, lockPath))
        return ErrorAccessDenied;
    RemoveEndedRecordsCopies(QFileInfo(path).absolutePath());
    const std::unique_ptr<RecordsCopy> records = RecordsCopy::OfFile(path, RecordsCopy::Use::Change);
    if (!records)
        return ErrorAccessDenied;
    if (const int result = change(records->Settings()); result != 0)
        return result;
    const std::optional<QByteArray> changed = records->Contents();
    if (changed && ReplaceWhole(path, *changed))
        return 0;
    std::fprintf(stderr, "The records %s cannot be written\n", QFile::encodeName(path).constData());
    return ErrorAccessDenied;
}
