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
    if (!ClearStaleLockFile(path, LockFileOwner::User)) {
        ReportRunningWithout("Something else than a regular file of the user's own stands at the lock", path);
        mayRun = true;
        return;
    }
    lockFile = std::make_unique<QLockFile>(path);
    // Only a holder that no longer runs gives the lock up, however long it has held it.
    lockFile->setStaleLockTime(0);
    mayRun = lockFile->tryLock(0);
}
