#include "platform/OutputFile.h"

#include "platform/ImageIOException.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Pieces of this size are handed to the disk while later ones are still being written.
constexpr uint64_t WritebackStep = uint64_t(8) << 20;

[[noreturn]] void ThrowWriteError()
{
    throw ImageIOException(7);
}
} // namespace

OutputFile::OutputFile(const QString& path)
{
    fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        ThrowWriteError();
}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        ::close(fd);
}

void OutputFile::Append(const void* data, size_t bytes)
{
    WriteAt(size, data, bytes);
    if (size - handedToDisk >= WritebackStep) {
        // Only a hint: the sync of the finished file is what makes it safe.
        ::sync_file_range(fd, off_t(handedToDisk), off_t(size - handedToDisk), SYNC_FILE_RANGE_WRITE);
        handedToDisk = size;
    }
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t bytes)
{
    const auto* from = static_cast<const unsigned char*>(data);
    for (size_t done = 0; done < bytes;) {
        const ssize_t put = ::pwrite(fd, from + done, bytes - done, off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            ThrowWriteError();
        done += size_t(put);
    }
    size = std::max(size, offset + bytes);
}

void OutputFile::Close()
{
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        ThrowWriteError();
}
