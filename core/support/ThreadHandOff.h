#pragma once

// Marks for the thread checker (-fsanitize=thread) where work passes between threads through the
// worker pool (core/support/WorkerPool.h), whose queue and locks are hidden from it so that it does
// not order every piece after those that went through the pool before it. Unmarked, such a hand-off
// would look like a race.
//
// Each hand-off is named by an object that both of its sides know. On the way to the pool it is the
// pool's job of the piece: the pool calls HandOffToPool with it once everything the piece reads is
// written, the piece's own closure included, just before the start, and TakeOverOnPool on the pool
// thread before the piece runs. On the way back it is an object of the piece's results, for a wait
// that the checker does not see either (a flag read with relaxed loads, a semaphore of Qt's, which
// is built without the checker): the piece calls HandOffFromPool with it once its results are
// written, and the waiting thread calls TakeOverFromPool with it after the wait. A wait through a
// lock that the checker sees (ClaimedPoolWork's) needs no mark. A waiting thread is thus ordered
// after the piece it waited for and no other, and a piece is not ordered after another one's end
// where both name one object: each direction has a mark of its own. Nothing of this does anything
// unless built with -fsanitize=thread.

#if defined(__SANITIZE_THREAD__)

#include <sanitizer/tsan_interface.h>

namespace ThreadHandOffMarks {

// The object's first byte marks the way to the pool, its second the way back. The object is
// larger than a byte, so both lie within it.
template <typename Object>
const void* ToPool(const Object& handOff)
{
    static_assert(sizeof(Object) > 1);
    return &handOff;
}

template <typename Object>
const void* FromPool(const Object& handOff)
{
    static_assert(sizeof(Object) > 1);
    return reinterpret_cast<const char*>(&handOff) + 1;
}

} // namespace ThreadHandOffMarks

template <typename Object>
void HandOffToPool(const Object& handOff)
{
    __tsan_release(const_cast<void*>(ThreadHandOffMarks::ToPool(handOff)));
}

template <typename Object>
void TakeOverOnPool(const Object& handOff)
{
    __tsan_acquire(const_cast<void*>(ThreadHandOffMarks::ToPool(handOff)));
}

template <typename Object>
void HandOffFromPool(const Object& handOff)
{
    __tsan_release(const_cast<void*>(ThreadHandOffMarks::FromPool(handOff)));
}

template <typename Object>
void TakeOverFromPool(const Object& handOff)
{
    __tsan_acquire(const_cast<void*>(ThreadHandOffMarks::FromPool(handOff)));
}

#else

template <typename Object>
void HandOffToPool(const Object&)
{
}

template <typename Object>
void TakeOverOnPool(const Object&)
{
}

template <typename Object>
void HandOffFromPool(const Object&)
{
}

template <typename Object>
void TakeOverFromPool(const Object&)
{
}

#endif
