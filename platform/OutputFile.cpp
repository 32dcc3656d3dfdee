/*
 * Writes a file through its own duplicated descriptor, emptied when constructed, using positioned
 * writes. size follows the furthest byte written. Appends are hinted to the disk once 8 MiB have
 * gathered since the last hint, and each WriteAt is hinted at once. A failed close also throws.
 */
#include "platform/OutputFile.h"

#include "platform/ImageIOException.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Appended data is handed to the disk in pieces of this size.
constexpr uint64_t WritebackStep = uint64_t(8) << 20;

[[noreturn]] void ThrowWriteError()
{
    throw ImageIOException(7);
}

// Writes all bytes at offset; false on any failure.
bool WriteAll(int fd, uint64_t offset, const unsigned char* data, size_t bytes)
{
    for (size_t done = 0; done < bytes;) {
        // pwrite leaves the shared file offset alone, so threads writing at separate offsets do
        // not disturb each other; a zero return counts as failure, so the loop cannot spin.
        const ssize_t put = ::pwrite(fd, data + done, bytes - done, off_t(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}
} // namespace

OutputFile::OutputFile(int descriptor)
    : fd(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0))
{
    if (fd < 0)
        ThrowWriteError();
    if (::ftruncate(fd, 0) != 0) {
        ::close(fd);
        ThrowWriteError();
    }
}

OutputFile::~OutputFile()
{
    if (fd >= 0)
        ::close(fd);
}

void OutputFile::Append(const void* data, size_t bytes)
{
    Write(size, data, bytes);
    if (size - handedToDisk >= WritebackStep) {
        HandToDisk(handedToDisk, size - handedToDisk);
        handedToDisk = size;
    }
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t bytes)
{
    Write(offset, data, bytes);
    HandToDisk(offset, bytes);
}

void OutputFile::Write(uint64_t offset, const void* data, size_t bytes)
{
    if (!WriteAll(fd, offset, static_cast<const unsigned char*>(data), bytes))
        ThrowWriteError();
    uint64_t known = size;
    // size is raised only when this write ends past it; a lost race reloads known, so concurrent
    // WriteAt calls leave size at the largest end.
    while (known < offset + bytes && !size.compare_exchange_weak(known, offset + bytes)) {
    }
}

// Only a hint: the sync of the finished file is what makes it safe.
void OutputFile::HandToDisk(uint64_t offset, uint64_t bytes) const
{
    ::sync_file_range(fd, off_t(offset), off_t(bytes), SYNC_FILE_RANGE_WRITE);
}

void OutputFile::Close()
{
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        ThrowWriteError();
}
