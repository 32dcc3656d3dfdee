#pragma once

// Marks for the thread checker (-fsanitize=thread) where work passes between threads by a way it
// does not see: into a piece started on the worker pool, whose queue and locks are hidden from it
// (core/support/WorkerPool.h), or into and back from work handed over through Qt, which is built
// without the checker, so that its locks and queues are invisible to it. Unmarked, such a hand-off
// would look like a race.
//
// Each hand-off is named by an object that both of its sides know: the pool's job of the piece, or
// the object that work handed through Qt is given or waited on. The starting thread calls
// HandOffToPool with it once everything the work reads is written, the work's own closure
// included, just before the start; the work calls TakeOverOnPool with it before it reads any of
// that, and HandOffFromPool once its results are written; the waiting thread calls
// TakeOverFromPool with it after the wait. A waiting thread is thus ordered after the work it
// waited for and no other, and work that shares the object of its start is not ordered after
// another one's end: each direction has a mark of its own. Nothing of this does anything unless
// built with -fsanitize=thread.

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
