/*
 * Opens libtiff on a path or on a byte vector, with error and warning handlers that receive the
 * handle, so errors set failed instead of being printed. In memory mode, static callbacks serve
 * libtiff's I/O from the vector at the handle's own position. Mapping is refused, so every read
 * goes through MemoryRead. Close flushes pending writes and reports whether anything failed. The
 * destructor only closes.
 */
#include "platform/TiffHandle.h"

#include <QFile>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>

TiffHandle::TiffHandle(const QString& path, const char* mode)
{
    TIFFOpenOptions* options = Options(this);
    tif = TIFFOpenExt(QFile::encodeName(path).constData(), mode, options);
    // libtiff keeps the handlers it needs, so the options are released once opening is done.
    TIFFOpenOptionsFree(options);
}

TiffHandle::TiffHandle(std::vector<unsigned char>& bytes, const char* mode)
    : memory(&bytes)
{
    TIFFOpenOptions* options = Options(this);
    tif = TIFFClientOpenExt("memory", mode, this, &TiffHandle::MemoryRead, &TiffHandle::MemoryWrite,
                            &TiffHandle::MemorySeek, &TiffHandle::MemoryClose, &TiffHandle::MemorySize,
                            &TiffHandle::NoMap, &TiffHandle::NoUnmap, options);
    TIFFOpenOptionsFree(options);
}

TiffHandle::~TiffHandle()
{
    if (tif)
        TIFFClose(tif);
}

bool TiffHandle::Close()
{
    if (tif) {
        // Only a handle opened for writing has anything to flush. A failed flush counts as a
        // failure too.
        if (TIFFGetMode(tif) != O_RDONLY && !TIFFFlush(tif))
            failed = true;
        TIFFClose(tif);
        tif = nullptr;
    }
    // Also false when OnError fired earlier, for example while opening or writing strips.
    return !failed;
}

TIFFOpenOptions* TiffHandle::Options(TiffHandle* self)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::OnError, self);
    TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::OnWarning, self);
    return options;
}

int TiffHandle::OnError(TIFF*, void* self, const char*, const char*, va_list)
{
    static_cast<TiffHandle*>(self)->failed = true;
    return 1;
}

int TiffHandle::OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

tmsize_t TiffHandle::MemoryRead(thandle_t self, void* to, tmsize_t size)
{
    auto* handle = static_cast<TiffHandle*>(self);
    // After a seek past the end, available is 0. For example, with size 100 and position 120, the
    // read returns 0 bytes.
    const uint64_t available = handle->memory->size() - std::min<uint64_t>(handle->position, handle->memory->size());
    const uint64_t count = std::min<uint64_t>(uint64_t(size), available);
    std::memcpy(to, handle->memory->data() + handle->position, count);
    handle->position += count;
    return tmsize_t(count);
}

// Bytes past the end are appended rather than written over zeros first; a gap left by a seek past
// the end reads as zeros.
tmsize_t TiffHandle::MemoryWrite(thandle_t self, void* from, tmsize_t size)
{
    auto* handle = static_cast<TiffHandle*>(self);
    std::vector<unsigned char>& memory = *handle->memory;
    const auto* bytes = static_cast<const unsigned char*>(from);
    if (handle->position > memory.size())
        memory.resize(handle->position);
    // With size 10, position 6 and an 8-byte write, 4 bytes are overwritten, 4 are appended, and
    // the position becomes 14.
    const size_t inside = std::min<uint64_t>(uint64_t(size), memory.size() - handle->position);
    if (inside > 0)
        std::memcpy(memory.data() + handle->position, bytes, inside);
    memory.insert(memory.end(), bytes + inside, bytes + size);
    handle->position += uint64_t(size);
    return size;
}

toff_t TiffHandle::MemorySeek(thandle_t self, toff_t offset, int whence)
{
    auto* handle = static_cast<TiffHandle*>(self);
    // Any other whence counts from 0. The result is not bounded, so the position may lie past the
    // end.
    const uint64_t base = whence == SEEK_CUR ? handle->position : whence == SEEK_END ? handle->memory->size() : 0;
    handle->position = base + offset;
    return handle->position;
}

int TiffHandle::MemoryClose(thandle_t)
{
    // Nothing to release: the caller owns the bytes.
    return 0;
}

toff_t TiffHandle::MemorySize(thandle_t self)
{
    return static_cast<TiffHandle*>(self)->memory->size();
}

int TiffHandle::NoMap(thandle_t, void**, toff_t*)
{
    // Returning 0 declines mapping, so libtiff reads through MemoryRead instead.
    return 0;
}

void TiffHandle::NoUnmap(thandle_t, void*, toff_t)
{
}
