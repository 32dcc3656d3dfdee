#pragma once

#include <cstddef>

// Allocations that fail on purpose: operator new throws std::bad_alloc (and its nothrow forms answer
// null) for the allocations armed here. Only in the test programs that build
// tests/support/AllocationFailure.cpp, which replaces the global operator new and delete, and not
// under the thread checker: there Qt's own blocks, made and freed on different threads in an order
// only Qt's locks give, would pass through the replacement, where the checker sees them without
// those locks.
namespace velarix::test {

// Whether failures can be armed in this build; tests that arm them skip where they cannot.
constexpr bool AllocationFailuresCanBeArmed()
{
#if defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

// Makes the nth allocation of this thread from now on fail, 1 the next one, and the later ones
// succeed; 0 disarms it, keeping whether it failed.
void FailNthAllocationOnThisThread(int n);
// Whether the allocation armed last on this thread has failed.
bool ArmedAllocationFailed();

// Makes the worker pool with every thread it may have, so that no failure armed here comes while
// it makes the pool or one of its threads, and the allocations of a call are the same each time.
void MakeEveryPoolThread();

// Makes every allocation of at least bytes fail, on any thread; 0 disarms it.
void FailAllocationsOfAtLeast(size_t bytes);
// Whether an allocation failed for its size since that was armed.
bool LargeAllocationFailed();

} // namespace velarix::test
