/*
 * Sizes and allocates pixel blocks. Rows are padded to a multiple of four bytes, the block size is
 * checked against size_t, and any overflow or failed allocation is thrown as std::bad_alloc.
 */
#include "core/Image.h"

#include "core/Memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <new>

int PaddedRowBytes(int width, int pixelBytes)
{
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(width, 0)) * pixelBytes;
    // Rounds up to a multiple of four, e.g. width 5 at 3 bytes is 15, padded to 16. A negative
    // width counts as 0.
    const std::int64_t padded = (bytes + 3) / 4 * 4;
    if (padded > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(padded);
}

size_t PixelBlockBytes(int height, int rowBytes)
{
    // A negative height counts as 0. The product of two int-range values always fits in 64 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(height, 0)) * static_cast<std::uint64_t>(rowBytes);
    if (bytes > std::numeric_limits<size_t>::max())
        throw std::bad_alloc();
    return static_cast<size_t>(bytes);
}

void* AllocatePixelBlock(int height, int rowBytes)
{
    void* block = AllocateMemory(PixelBlockBytes(height, rowBytes));
    if (!block)
        throw std::bad_alloc();
    return block;
}
