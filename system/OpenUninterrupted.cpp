#include "system/OpenUninterrupted.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

int OpenUninterrupted(const QString& path, int flags, mode_t mode)
{
    return OpenUninterruptedIn(AT_FDCWD, QFile::encodeName(path), flags, mode);
}

int OpenUninterruptedIn(int folder, const QByteArray& name, int flags, mode_t mode)
{
    // A plain path goes through open(2), not openat(2): the thread checker follows descriptors
    // only through open(2), and one it did not see made must not look like a race when its
    // number comes back on another thread.
    int descriptor;
    do
        descriptor = folder == AT_FDCWD ? ::open(name.constData(), flags | O_CLOEXEC, mode)
                                        : ::openat(folder, name.constData(), flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}
