#include "system/SingleInstanceLock.h"

#include "system/UserRuntimeFolder.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& name)
{
    const QString folder = UserRuntimeFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "No runtime folder of the user's own for the lock %s; running without it\n",
                     QFile::encodeName(name).constData());
        mayRun = true;
        return;
    }
    lockFile = std::make_unique<QLockFile>(folder + QStringLiteral("/%1-%2.lock").arg(name).arg(::getuid()));
    // Only a holder that no longer runs gives the lock up, however long it has held it.
    lockFile->setStaleLockTime(0);
    mayRun = lockFile->tryLock(0);
}
