/*
 * Presents a caller-owned block of bytes to minizip as a read-only, seekable file through the
 * zlib_filefunc64_def callbacks. Open returns the source itself as the stream, so Read, Tell and
 * Seek all work on its one position, which Seek keeps within 0..size and Read moves forward.
 * Writing, closing and error checks do nothing, since nothing is written or owned.
 */
#include "installer/ZipMemorySource.h"

#include <algorithm>
#include <cstring>

namespace {

ZipMemorySource* Source(voidpf stream)
{
    return static_cast<ZipMemorySource*>(stream);
}

voidpf ZCALLBACK Open(voidpf opaque, const void* /*name*/, int mode)
{
    // Any mode other than plain reading gets no stream, which minizip treats as a failure to open.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // Each open starts again from the first byte.
    Source(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK Read(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size)
{
    ZipMemorySource* source = Source(stream);
    // The request is cut to what remains: with size 100 and position 90, a request for 16 copies
    // 10 bytes, and at the end it copies 0.
    const quint64 count = std::min<quint64>(size, source->size - source->position);
    std::memcpy(buffer, source->data + source->position, count);
    source->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK Write(voidpf /*opaque*/, voidpf /*stream*/, const void* /*buffer*/, uLong /*size*/)
{
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf /*opaque*/, voidpf stream)
{
    return Source(stream)->position;
}

long ZCALLBACK Seek(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin)
{
    ZipMemorySource* source = Source(stream);
    quint64 position = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        position = offset;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        position = source->position + offset;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        position = source->size + offset;
        break;
    default:
        return -1;
    }
    // A position past the end is refused and the current position is kept; a position exactly at
    // the end is allowed.
    if (position > source->size)
        return -1;
    source->position = position;
    return 0;
}

int ZCALLBACK Close(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

int ZCALLBACK TestError(voidpf /*opaque*/, voidpf /*stream*/)
{
    return 0;
}

} // namespace

zlib_filefunc64_def ZipMemoryFunctions(ZipMemorySource* source)
{
    zlib_filefunc64_def functions {};
    functions.zopen64_file = Open;
    functions.zread_file = Read;
    functions.zwrite_file = Write;
    functions.ztell64_file = Tell;
    functions.zseek64_file = Seek;
    functions.zclose_file = Close;
    functions.zerror_file = TestError;
    functions.opaque = source;
    return functions;
}
