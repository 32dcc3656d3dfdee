/*
 * Hands out heap blocks and page-rounded anonymous mappings; under the address sanitizer, mappings
 * come from the heap instead. Mappings of 4 MB or more start on a 2 MB boundary so AdviseHugePages
 * can cover them. UnmapMemory recomputes the mapped length from the byte count that MapMemory was
 * given.
 */
#include "core/image/Memory.h"

#include "core/support/RowBands.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t HugePageBytes = std::uintptr_t(1) << 21;
constexpr size_t PageBytes = 4096;

// The mask works only when unit is a power of two: RoundUp(5000, 4096) is 8192.
std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t unit)
{
    return (value + unit - 1) & ~(unit - 1);
}

} // namespace

void TouchInParallel(void* memory, size_t bytes)
{
    auto* bytesAt = static_cast<unsigned char*>(memory);
    const int pages = static_cast<int>(std::min<size_t>((bytes + PageBytes - 1) / PageBytes, INT_MAX));
    // 10000 bytes make 3 pages, and the band holding page 2 clears only bytes 8192 up to 10000,
    // not a whole page.
    ForEachRowBand(0, pages, PageBytes, [&](int top, int bottom) {
        const size_t start = size_t(top) * PageBytes;
        std::memset(bytesAt + start, 0, std::min(bytes, size_t(bottom) * PageBytes) - start);
    });
}

void* AllocateMemory(size_t bytes)
{
    return std::malloc(bytes);
}

void FreeMemory(void* block)
{
    std::free(block);
}

#if defined(__SANITIZE_ADDRESS__)

// Under the address sanitizer mapped blocks come from the C heap, where it checks every access.
void* MapMemory(size_t bytes)
{
    void* block = std::malloc(bytes);
    if (!block && bytes > 0)
        throw std::bad_alloc();
    return block;
}

void UnmapMemory(void* block, size_t)
{
    std::free(block);
}

#else

namespace {

// The bytes that MapMemory maps for a block of bytes: whole pages, whole huge pages when large.
size_t MappedBytes(size_t bytes)
{
    // Blocks of 4 MB or more round up to whole 2 MB units, so 5 MB maps 6 MB, while 3 MB stays 3
    // MB.
    return bytes >= 2 * HugePageBytes ? RoundUp(bytes, HugePageBytes) : RoundUp(bytes, PageBytes);
}

} // namespace

void* MapMemory(size_t bytes)
{
    const size_t length = MappedBytes(bytes);
    // A size near the top of size_t wraps to a smaller length when rounded up, so that case is
    // refused here.
    if (length < bytes)
        throw std::bad_alloc();
    // One spare huge page lets a 2 MB boundary fall inside the mapping wherever the kernel places
    // it; the cuts below then remove the unused head and tail.
    const size_t slack = length >= 2 * HugePageBytes ? HugePageBytes : 0;
    void* mapped = mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    // Trims the mapping to length bytes from the first huge-page boundary.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = slack ? RoundUp(start, HugePageBytes) : start;
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (start + slack > aligned)
        munmap(reinterpret_cast<void*>(aligned + length), start + slack - aligned);
    return reinterpret_cast<void*>(aligned);
}

void UnmapMemory(void* block, size_t bytes)
{
    if (block)
        munmap(block, MappedBytes(bytes));
}

#endif

void AdviseHugePages(void* block, size_t bytes)
{
    if (bytes < 2 * HugePageBytes)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = RoundUp(start, HugePageBytes);
    // The advised range runs from the first 2 MB boundary at or after block to the last one at or
    // before its end.
    const std::uintptr_t last = (start + bytes) & ~(HugePageBytes - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
