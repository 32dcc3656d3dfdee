#include "core/image/Image.h"

#include "core/image/Memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t HugePageBytes = std::uintptr_t(1) << 21;

// Asks the kernel for 2 MB pages inside a large block: a tile's first touch then costs a few
// page faults instead of thousands. Only whole huge pages inside the block are advised; the
// advice changes how pages are backed, never what they hold, and a refusal only the speed.
void AdviseHugePages(void* block, size_t bytes)
{
    if (bytes < 2 * HugePageBytes)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const std::uintptr_t last = (start + bytes) & ~(HugePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

int PaddedRowBytes(int width, int pixelBytes)
{
    const std::int64_t bytes = static_cast<std::int64_t>(std::max(width, 0)) * pixelBytes;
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
    if (!block)
        throw std::bad_alloc();
    AdviseHugePages(block, bytes);
    return block;
}

void* AllocatePixelBlock(int height, int rowBytes)
{
    return AllocatePixelBytes(PixelBlockBytes(height, rowBytes));
}
