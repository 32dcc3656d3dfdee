#include "platform/TemporaryImageCopy.h"

#include "platform/CloseInBackground.h"
#include "platform/ImageIOException.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <new>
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
} // namespace

TemporaryImageCopy::TemporaryImageCopy(const QString& sourcePath)
    : file(QDir::tempPath(), QStringLiteral("quillmark_tmp_image."))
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

// The copy of an earlier save that the name held is freed in the background: a descriptor that
// only refers to it (nothing at the name is opened for reading or writing, nor a link followed)
// keeps it while it loses its name, and its last close is what frees it. Without the memory for
// the name the copy goes with this object, as a save that ends here has succeeded or failed
// already.
void TemporaryImageCopy::LeaveAs(const QString& suffix)
{
    Wait();
    if (!copied)
        return;
    int former = -1;
    try {
        const QString name = QDir::tempPath() + "/quillmark_tmp_image." + suffix;
        former = ::open(QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        file.TakeName(name);
    } catch (const std::bad_alloc&) {
    }
    CloseInBackground(former);
}

void CopyThroughBufferForTesting(bool always)
{
    bufferCopyForTesting = always;
}
