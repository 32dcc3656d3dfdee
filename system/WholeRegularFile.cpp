#include "system/WholeRegularFile.h"

#include "system/OpenUninterrupted.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ReadWholeRegularFile(const QString& path, QByteArray* contents)
{
    const int descriptor = OpenUninterrupted(path, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return errno;
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return EBADF;
    }
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    *contents = file.readAll();
    return file.error() == QFileDevice::NoError ? 0 : EIO;
}
