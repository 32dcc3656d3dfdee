/*
 * Reads and replaces whole regular files by path. Reading opens without blocking, checks the
 * file's kind through the open descriptor and reads through a QFile that owns it. Replacing goes
 * through a ReplacementFile: open, write, set the mode, commit by rename, then sync the folder,
 * stopping at the first errno.
 */
#include "system/WholeRegularFile.h"

#include "system/OpenUninterrupted.h"
#include "system/ReplacementFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int ReadWholeRegularFile(const QString& path, QByteArray* contents)
{
    // O_NONBLOCK keeps a FIFO at the path from holding the open until a writer comes.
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
    ReplacementFile file(path);
    int error = file.Open();
    if (error == 0)
        error = file.Write(contents);
    if (error == 0 && ::fchmod(file.Descriptor(), mode) != 0)
        error = errno;
    if (error == 0)
        error = file.Commit();
    // The rename lasts through a power loss only once the folder is on the disk too.
    return error == 0 ? file.SyncFolder() : error;
}
