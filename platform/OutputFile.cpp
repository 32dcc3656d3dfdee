#include "platform/OutputFile.h"

#include "platform/ImageIOException.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Pieces of this size are handed to the disk while later ones are still being written.
constexpr uint64_t WritebackStep = uint64_t(8) << 20;
// Appended data goes to the disk directly in blocks of this size, aligned to the page size.
constexpr size_t DirectBlockBytes = size_t(8) << 20;
constexpr size_t DirectAlignment = 4096;

[[noreturn]] void ThrowWriteError()
{
    throw ImageIOException(7);
}

// Writes all bytes at offset; false on any failure.
bool WriteAll(int fd, uint64_t offset, const unsigned char* data, size_t bytes)
{
    for (size_t done = 0; done < bytes;) {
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

OutputFile::OutputFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    fd = ::open(native.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        ThrowWriteError();
    directFd = ::open(native.constData(), O_WRONLY | O_DIRECT | O_CLOEXEC);
    if (directFd >= 0)
        block.reset(static_cast<unsigned char*>(std::aligned_alloc(DirectAlignment, DirectBlockBytes)));
    if (!block)
        StopDirectWrites();
}

OutputFile::~OutputFile()
{
    if (directFd >= 0)
        ::close(directFd);
    if (fd >= 0)
        ::close(fd);
}

void OutputFile::Append(const void* data, size_t bytes)
{
    if (directFd >= 0) {
        Stage(static_cast<const unsigned char*>(data), bytes);
        return;
    }
    WriteThroughCache(size, data, bytes);
    if (size - handedToDisk >= WritebackStep) {
        // Only a hint: the sync of the finished file is what makes it safe.
        ::sync_file_range(fd, off_t(handedToDisk), off_t(size - handedToDisk), SYNC_FILE_RANGE_WRITE);
        handedToDisk = size;
    }
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t bytes)
{
    StopDirectWrites();
    WriteThroughCache(offset, data, bytes);
}

void OutputFile::Close()
{
    StopDirectWrites();
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        ThrowWriteError();
}

// Copies the bytes into the block, writing it out whenever it is full.
void OutputFile::Stage(const unsigned char* data, size_t bytes)
{
    while (bytes > 0 && directFd >= 0) {
        const size_t piece = std::min(bytes, DirectBlockBytes - staged);
        std::memcpy(block.get() + staged, data, piece);
        staged += piece;
        size += piece;
        data += piece;
        bytes -= piece;
        if (staged == DirectBlockBytes)
            WriteStagedBlock();
    }
    if (bytes > 0)
        Append(data, bytes);
}

// A block the file system refuses to take directly goes through the page cache, and so does
// everything after it.
void OutputFile::WriteStagedBlock()
{
    if (!WriteAll(directFd, size - staged, block.get(), staged)) {
        StopDirectWrites();
        return;
    }
    staged = 0;
}

// Writes what is staged through the page cache and leaves it at that from now on.
void OutputFile::StopDirectWrites()
{
    if (directFd >= 0) {
        ::close(directFd);
        directFd = -1;
    }
    if (staged > 0) {
        const size_t bytes = staged;
        staged = 0;
        WriteThroughCache(size - bytes, block.get(), bytes);
    }
    block.reset();
}

void OutputFile::WriteThroughCache(uint64_t offset, const void* data, size_t bytes)
{
    if (!WriteAll(fd, offset, static_cast<const unsigned char*>(data), bytes))
        ThrowWriteError();
    size = std::max(size, offset + bytes);
}
