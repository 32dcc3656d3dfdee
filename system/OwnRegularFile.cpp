/*
 * Judges each file through its descriptor after opening it, so what is checked is what was opened.
 */
#include "system/OwnRegularFile.h"

#include "system/OpenUninterrupted.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool IsRegularFileOf(const struct stat& status, FileOwner owner)
{
    return S_ISREG(status.st_mode) && (owner == FileOwner::Anyone || status.st_uid == ::geteuid());
}

int OpenOwnRegularFile(const QString& path, int flags, FileOwner owner)
{
    // O_NONBLOCK keeps a FIFO standing at the path from blocking the open.
    const int descriptor = OpenUninterrupted(path, flags | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (descriptor < 0)
        return -1;
    struct stat status
    {
    };
    const bool statusRead = ::fstat(descriptor, &status) == 0;
    // errno is saved before close can change it; a file of the wrong kind or owner gives EPERM.
    const int error = statusRead ? EPERM : errno;
    if (!statusRead || !IsRegularFileOf(status, owner)) {
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}
