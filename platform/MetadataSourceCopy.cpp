#include "platform/MetadataSourceCopy.h"

#include "platform/CloseInBackground.h"
#include "platform/ImageIOException.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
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

MetadataSourceCopy::MetadataSourceCopy(const QString& source)
    : file(QDir::tempPath(), QStringLiteral("quillmark_tmp_image."))
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const bool copied = from >= 0 && CopyAll(from, file.Descriptor());
    if (from >= 0)
        ::close(from);
    if (!copied)
        throw ImageIOException(7);
}

// The copy of an earlier save that the name held is freed in the background: a descriptor that
// only refers to it (nothing at the name is opened for reading or writing, nor a link followed)
// keeps it while it loses its name, and its last close is what frees it.
void MetadataSourceCopy::LeaveAs(const QString& suffix)
{
    const QString name = QDir::tempPath() + "/quillmark_tmp_image." + suffix;
    const int former = ::open(QFile::encodeName(name).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    file.TakeName(name);
    CloseInBackground(former);
}
