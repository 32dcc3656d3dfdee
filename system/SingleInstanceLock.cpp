#include "system/SingleInstanceLock.h"

#include "system/Folders.h"

#include <QDir>

#include <unistd.h>

namespace {

QString LockFilePath(const QString& name)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(folder))
        folder = GetTempFolder();
    return QDir(folder).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(::getuid()));
}

} // namespace

SingleInstanceLock::SingleInstanceLock(const QString& name)
    : lockFile(LockFilePath(name))
{
    // Only a holder that no longer runs gives the lock up, however long it has held it.
    lockFile.setStaleLockTime(0);
    held = lockFile.tryLock(0);
}
