#include "system/WholeRegularFile.h"

#include "system/NewOwnFile.h"
#include "system/OpenUninterrupted.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes all the bytes to the descriptor: 0, or the errno of the failure.
int WriteAll(int descriptor, const QByteArray& contents)
{
    for (qsizetype written = 0; written < contents.size();) {
        const ssize_t result = ::write(descriptor, contents.constData() + written, contents.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return result < 0 ? errno : EIO;
        written += result;
    }
    return 0;
}

} // namespace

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

int ReplaceWholeRegularFile(const QString& path, const QByteArray& contents, mode_t mode)
{
    const QFileInfo info(path);
    const int folder = OpenUninterrupted(info.path(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return errno;
    const QByteArray finalName = QFile::encodeName(info.fileName());
    QByteArray name;
    const int descriptor = MakeNewOwnFile(
        folder,
        [&finalName] {
            return '.' + finalName + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        },
        O_WRONLY, &name);
    int error = descriptor < 0 ? errno : WriteAll(descriptor, contents);
    if (error == 0 && (::fchmod(descriptor, mode) != 0 || ::fsync(descriptor) != 0))
        error = errno;
    if (descriptor >= 0 && ::close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder, name.constData(), folder, finalName.constData()) != 0)
        error = errno;
    if (error != 0 && descriptor >= 0)
        ::unlinkat(folder, name.constData(), 0);
    // The rename lasts through a power loss only once the folder is on the disk too.
    if (error == 0 && ::fsync(folder) != 0)
        error = errno;
    ::close(folder);
    return error;
}
