/*
 * Replaces the plain forms of operator new and delete with ones over malloc and free, and counts,
 * per thread, the allocations made while at least one AllocationCounter lives on that thread. A
 * counter notes the thread's total when built, and Count returns how far that total has grown
 * since. Counters can nest, since each one only reads the shared total.
 */
#include "tests/filter/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::int64_t allocations = 0;
// Number of live counters on this thread; allocations are counted only while it is above zero.
thread_local int counters = 0;

void* Allocate(std::size_t size)
{
    if (counters > 0)
        ++allocations;
    // A zero-byte request still asks malloc for one byte, so a new of size zero does not get null
    // back and throw.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateOrThrow(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

AllocationCounter::AllocationCounter()
    : start(allocations)
{
    ++counters;
}

AllocationCounter::~AllocationCounter()
{
    --counters;
}

std::int64_t AllocationCounter::Count() const
{
    return allocations - start;
}

// Every plain form, so that no memory from malloc goes back through another library's delete; the
// aligned forms stay as they are, allocating and freeing their own.
void* operator new(std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
