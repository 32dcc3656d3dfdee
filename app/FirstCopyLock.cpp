/*
 * Takes a non-blocking exclusive flock on a per-user file in the temporary folder. The descriptor
 * opened on the first try is kept for later tries, and closing it in Release or the destructor
 * drops the lock.
 */
#include "app/FirstCopyLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The user id in the name keeps different users' locks apart.
FirstCopyLock::FirstCopyLock(const QString& key)
    : path(QDir::tempPath() + "/" + key + "-" + QString::number(::getuid()) + ".lock")
{
}

FirstCopyLock::~FirstCopyLock()
{
    Release();
}

bool FirstCopyLock::TryAcquire()
{
    if (held)
        return true;
    if (descriptor < 0)
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    held = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    return held;
}

void FirstCopyLock::Release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    held = false;
}
