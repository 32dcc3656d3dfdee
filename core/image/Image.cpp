/*
 * Sizes and allocates pixel blocks, computing each size in a wider integer so that an overflowing
 * rectangle throws std::bad_alloc instead of wrapping.
 */
#include "core/image/Image.h"

#include "core/image/Memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <new>

int PaddedRowBytes(int width, int pixelBytes)
{
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(width, 0)) * pixelBytes;
    // Rounds up to a multiple of 4: width 3 at 3 bytes a pixel gives 9 bytes, padded to 12.
    const std::int64_t padded = (bytes + 3) / 4 * 4;
    if (padded > INT_MAX)
        throw std::bad_alloc();
    return static_cast<int>(padded);
}

size_t PixelBlockBytes(int height, int rowBytes)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(height, 0)) * static_cast<std::uint64_t>(rowBytes);
    if (bytes > std::numeric_limits<size_t>::max())
        throw std::bad_alloc();
    return static_cast<size_t>(bytes);
}

void* AllocatePixelBytes(size_t bytes)
{
    void* block = AllocateMemory(bytes);
    // A null block becomes std::bad_alloc, so no caller gets a null pointer back.
    if (!block)
        throw std::bad_alloc();
    AdviseHugePages(block, bytes);
    return block;
}

void* AllocatePixelBlock(int height, int rowBytes)
{
    return AllocatePixelBytes(PixelBlockBytes(height, rowBytes));
}
