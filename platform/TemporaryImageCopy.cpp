#include "platform/TemporaryImageCopy.h"

#include "platform/CloseInBackground.h"
#include "platform/ImageIOException.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::atomic<bool> bufferCopyForTesting = false;

// False as well when the buffer cannot be had.
bool CopyThroughBuffer(int from, int to)
{
    std::vector<char> buffer;
    try {
        buffer.resize(size_t(1) << 22);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                return false;
            done += put > 0 ? put : 0;
        }
    }
}

// The kernel copies without passing the bytes through this process where it can.
bool CopyAll(int from, int to)
{
    if (bufferCopyForTesting)
        return CopyThroughBuffer(from, to);
    for (;;) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
        if (copied == 0)
            return true;
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
            return CopyThroughBuffer(from, to);
        return false;
    }
}

// True when the descriptor refers to a regular file (not a link to one) of this process's user.
bool IsOwnRegularFile(int descriptor)
{
    struct stat status
    {
    };
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
}

void ReportNameTaken(const QString& path)
{
    std::fprintf(stderr,
                 "The copy of the photo's former content is not left as %s: something other than a regular file "
                 "of this user has that name, and it stays\n",
                 QFile::encodeName(path).constData());
}

} // namespace

TemporaryImageCopy::TemporaryImageCopy(const QString& sourcePath)
    : folder(QDir::tempPath())
    , file(folder, QStringLiteral("quillmark_tmp_image."))
    , source(::open(QFile::encodeName(sourcePath).constData(), O_RDONLY | O_CLOEXEC))
{
    if (source < 0)
        throw ImageIOException(7);
    const auto copy = [this] {
        copied = CopyAll(source, file.Descriptor());
        ::close(source);
    };
    // Starting a thread fails for want of threads or of memory.
    try {
        copying = std::thread(copy);
    } catch (...) {
        copy();
    }
}

TemporaryImageCopy::~TemporaryImageCopy()
{
    Wait();
}

void TemporaryImageCopy::Wait()
{
    if (copying.joinable())
        copying.join();
}

void TemporaryImageCopy::Finish()
{
    Wait();
    if (!copied)
        throw ImageIOException(7);
}

// Only a regular file of this process's user is replaced, as that user's own leftover: in a
// folder that others may write to (a sticky one, /tmp) the name may hold another user's file, a
// link or a pipe, which stay. The name is judged, emptied and taken through the descriptor of the
// folder the copy was made in, so all three act in that folder, and an own file in a sticky folder
// cannot be swapped for another user's in between. A name that is free when judged is taken only
// while it is still free. The copy of an earlier save that the name held is freed in the
// background: a descriptor that only refers to it (nothing at the name is opened for reading or
// writing, nor a link followed) keeps it while it loses its name, and its last close is what frees
// it. Without the memory for the name the copy goes with this object, as a save that ends here has
// succeeded or failed already.
void TemporaryImageCopy::LeaveAs(const QString& suffix)
{
    Wait();
    if (!copied)
        return;
    int former = -1;
    try {
        const QString name = "quillmark_tmp_image." + suffix;
        const QByteArray nativeName = QFile::encodeName(name);
        former = ::openat(folder.Descriptor(), nativeName.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        const bool nameFree = former < 0 && errno == ENOENT;
        if (former >= 0 && !IsOwnRegularFile(former))
            ReportNameTaken(folder.Path() + '/' + name);
        else if ((nameFree || (former >= 0 && ::unlinkat(folder.Descriptor(), nativeName.constData(), 0) == 0)) &&
                 !file.TakeName(name) && errno == EEXIST)
            ReportNameTaken(folder.Path() + '/' + name);
    } catch (const std::bad_alloc&) {
    }
    CloseInBackground(former);
}

void CopyThroughBufferForTesting(bool always)
{
    bufferCopyForTesting = always;
}
