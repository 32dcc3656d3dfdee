#include "app/UserLockFile.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

UserLockFile::UserLockFile(const QString& key)
    : path(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/" + key + "-" +
           QString::number(::getuid()) + ".lock")
{
}

UserLockFile::~UserLockFile()
{
    Release();
}

bool UserLockFile::TryAcquire()
{
    return Lock(LOCK_EX | LOCK_NB);
}

bool UserLockFile::Acquire()
{
    return Lock(LOCK_EX);
}

bool UserLockFile::Lock(int operation)
{
    if (held)
        return true;
    if (descriptor < 0)
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return false;
    int result;
    do
        result = ::flock(descriptor, operation);
    while (result != 0 && errno == EINTR);
    held = result == 0;
    return held;
}

void UserLockFile::Release()
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
    held = false;
}
