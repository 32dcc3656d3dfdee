#include "platform/TemporaryImageCopy.h"

#include "platform/CloseInBackground.h"
#include "platform/ImageIOException.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {
bool CopyThroughBuffer(int from, int to)
{
    std::vector<char> buffer(size_t(1) << 22);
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
    try {
        copying = std::thread(copy);
    } catch (const std::system_error&) {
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
// keeps it while it loses its name, and its last close is what frees it.
void TemporaryImageCopy::LeaveAs(const QString& suffix)
{
    Wait();
    if (!copied)
        return;
    const QString name = QDir::tempPath() + "/quillmark_tmp_image." + suffix;
    const int former = ::open(QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    file.TakeName(name);
    CloseInBackground(former);
}
