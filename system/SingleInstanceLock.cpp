#include "system/SingleInstanceLock.h"

#include "system/StaleLockFile.h"
#include "system/UserRuntimeFolder.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

void ReportRunningWithout(const char* why, const QString& path)
{
    std::fprintf(stderr, "%s %s; running without it\n", why, QFile::encodeName(path).constData());
}

// Says on stderr why the lock at the path cannot be had; `then` says what this copy does.
void ReportLockNotHad(const QString& path, const QString& why, const char* then)
{
    std::fprintf(stderr, "Could not take the lock %s: %s; %s\n", QFile::encodeName(path).constData(),
                 why.toLocal8Bit().constData(), then);
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty()) {
        ReportRunningWithout("No runtime folder of the user's own for the lock", name);
        mayRun = true;
        return;
    }
    const QString path = folder + QStringLiteral("/%1-%2.lock").arg(name).arg(::getuid());
    const LockFileCheck check = ClearStaleLockFile(path, FileOwner::User);
    if (check.outcome == LockFileCheck::Outcome::NotALockFile) {
        ReportLockNotHad(path, check.why, "running without it");
        mayRun = true;
        return;
    }
    // A lock that cannot be tested may be held: this copy ends as one that finds the lock held.
    if (check.outcome == LockFileCheck::Outcome::Untested) {
        ReportLockNotHad(path, check.why, "not running");
        return;
    }
    lockFile = std::make_unique<QLockFile>(path);
    // Only a holder that no longer runs gives the lock up, however long it has held it.
    lockFile->setStaleLockTime(0);
    mayRun = lockFile->tryLock(0);
    if (!mayRun && lockFile->error() != QLockFile::LockFailedError)
        ReportLockNotHad(path, QStringLiteral("it cannot be made"), "not running");
}
