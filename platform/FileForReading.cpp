#include "platform/FileForReading.h"

#include "platform/DescriptorPath.h"
#include "platform/OpenThroughOwnedLinks.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file of that kind is no image file; empty for a regular file.
QString NotAnImageFile(mode_t mode)
{
    const char* kind = nullptr;
    if (S_ISFIFO(mode))
        kind = QT_TRANSLATE_NOOP("QObject", "The file is a FIFO, not an image file.");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QT_TRANSLATE_NOOP("QObject", "The file is a device, not an image file.");
    else if (S_ISSOCK(mode))
        kind = QT_TRANSLATE_NOOP("QObject", "The file is a socket, not an image file.");
    else if (S_ISDIR(mode))
        kind = QT_TRANSLATE_NOOP("QObject", "The file is a folder, not an image file.");
    return kind ? QCoreApplication::translate("QObject", kind) : QString();
}

} // namespace

FileForReading::FileForReading(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    fd = ::geteuid() == 0 ? OpenThroughOwnedLinks(path, &refusal)
                          : ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status
    {
    };
    if (fd >= 0) {
        // A file that cannot be examined counts as unreadable for now.
        if (::fstat(fd, &status) == 0)
            refusal = NotAnImageFile(status.st_mode);
        else
            status.st_mode = 0;
        if (!S_ISREG(status.st_mode)) {
            ::close(fd);
            fd = -1;
        }
    } else if (refusal.isEmpty() && errno == ENXIO && ::stat(native.constData(), &status) == 0) {
        // A socket cannot be opened at all; what stands at the name only names the refusal.
        refusal = NotAnImageFile(status.st_mode);
    }
}

FileForReading::~FileForReading()
{
    if (fd >= 0)
        ::close(fd);
}

QString FileForReading::Path() const
{
    return DescriptorPath(fd);
}
