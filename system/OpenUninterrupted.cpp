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
    int descriptor;
    do
        descriptor = ::openat(folder, name.constData(), flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}
