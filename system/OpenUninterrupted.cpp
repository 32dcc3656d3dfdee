#include "system/OpenUninterrupted.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

int OpenUninterrupted(const QString& path, int flags, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    int descriptor;
    do
        descriptor = ::open(name.constData(), flags | O_CLOEXEC, mode);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}
