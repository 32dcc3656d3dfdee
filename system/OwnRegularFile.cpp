#include "system/OwnRegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool IsRegularFileOf(const struct stat& status, FileOwner owner)
{
    return S_ISREG(status.st_mode) && (owner == FileOwner::Anyone || status.st_uid == ::geteuid());
}

int OpenOwnRegularFile(const QString& path, int flags, FileOwner owner)
{
    int descriptor;
    do
        descriptor = ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat status
    {
    };
    const bool statusRead = ::fstat(descriptor, &status) == 0;
    const int error = statusRead ? EPERM : errno;
    if (!statusRead || !IsRegularFileOf(status, owner)) {
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}
