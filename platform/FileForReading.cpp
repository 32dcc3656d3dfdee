#include "platform/FileForReading.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

FileForReading::FileForReading(const QString& path)
    : fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
}

FileForReading::~FileForReading()
{
    if (fd >= 0)
        ::close(fd);
}

QString FileForReading::Path() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}
