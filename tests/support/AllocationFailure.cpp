#include "tests/support/AllocationFailure.h"

#include "core/support/WorkerPool.h"

#include <atomic>
#include <cstdlib>
#include <latch>
#include <memory>
#include <new>

namespace {

// Allocations of this thread up to and including the one armed to fail; 0 when none is armed.
thread_local int allocationsToFailure = 0;
thread_local bool failedOnThisThread = false;
// The least size that fails on every thread; 0 when none does.
std::atomic<size_t> leastFailingBytes {0};
std::atomic<bool> failedBySize {false};

bool MustFail(size_t bytes)
{
    if (allocationsToFailure > 0 && --allocationsToFailure == 0) {
        failedOnThisThread = true;
        return true;
    }
    const size_t least = leastFailingBytes.load(std::memory_order_relaxed);
    if (least > 0 && bytes >= least) {
        failedBySize = true;
        return true;
    }
    return false;
}

void* Allocate(size_t bytes)
{
    if (MustFail(bytes))
        throw std::bad_alloc();
    void* block = std::malloc(bytes > 0 ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* AllocateOrNull(size_t bytes) noexcept
{
    if (MustFail(bytes))
        return nullptr;
    return std::malloc(bytes > 0 ? bytes : 1);
}

} // namespace

namespace velarix::test {

void FailNthAllocationOnThisThread(int n)
{
    allocationsToFailure = n;
    if (n > 0)
        failedOnThisThread = false;
}

bool ArmedAllocationFailed()
{
    return failedOnThisThread;
}

void MakeEveryPoolThread()
{
    WorkerPool& pool = WorkerPool::Global();
    // Pieces that wait until all of them run, each on a thread of its own.
    const int count = pool.MaxThreadCount();
    const auto running = std::make_shared<std::latch>(count);
    const auto ended = std::make_shared<std::latch>(count);
    for (int i = 0; i < count; ++i)
        pool.StartPiece(
            [running, ended] {
                running->arrive_and_wait();
                ended->count_down();
            },
            WorkerPool::Start::Queue);
    ended->wait();
}

void FailAllocationsOfAtLeast(size_t bytes)
{
    failedBySize = false;
    leastFailingBytes = bytes;
}

bool LargeAllocationFailed()
{
    return failedBySize;
}

} // namespace velarix::test

#if !defined(__SANITIZE_THREAD__)

// Every form that the sanitizers' run-time libraries would otherwise serve with their own kind of
// block, so that each block goes back to the allocator it came from. The aligned forms stay theirs.
void* operator new(size_t bytes)
{
    return Allocate(bytes);
}

void* operator new[](size_t bytes)
{
    return Allocate(bytes);
}

void* operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes);
}

void* operator new[](size_t bytes, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(bytes);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}

#endif
