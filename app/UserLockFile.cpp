/*
 * Opens the key's lock file once in the constructor, then takes or drops a non-blocking flock on
 * it; the descriptor is closed only by the destructor.
 */
#include "app/UserLockFile.h"

#include "app/UserRuntimeFile.h"
#include "system/OwnRegularFile.h"

#include <QDeadlineTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UserLockFile::UserLockFile(const QString& key)
    : path(UserRuntimeFile(key, QStringLiteral(".lock")))
{
    if (!path.isEmpty())
        descriptor = OpenOwnRegularFile(path, O_RDWR | O_CREAT);
    // The errno is kept only when a path existed and opening it failed.
    if (descriptor < 0 && !path.isEmpty())
        openError = errno;
}

UserLockFile::~UserLockFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool UserLockFile::TryAcquire()
{
    if (held || descriptor < 0)
        return held;
    int result;
    // A signal interrupting flock is not a refusal, so the call is repeated.
    do
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    held = result == 0;
    return held;
}

bool UserLockFile::AcquireWithin(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!TryAcquire()) {
        if (!IsUsable() || deadline.hasExpired())
            return false;
        // The lock is polled about once a millisecond until the deadline.
        QThread::msleep(1);
    }
    return true;
}

void UserLockFile::Release()
{
    if (held)
        ::flock(descriptor, LOCK_UN);
    held = false;
}
