#pragma once

// Marks for the thread checker (-fsanitize=thread) where work passes between threads through Qt:
// into work started on the thread pool, and back to a thread that waited for it through Qt (a
// future, a watcher, a semaphore). Qt is built without the checker, so its locks and queues are
// invisible to it, and such a hand-off would look like a race. The starting thread calls
// HandOffToPool once everything the work reads is written, the work's own closure included, just
// before the start; the work calls TakeOverOnPool before it reads any of it, the item it is given
// included, and HandOffFromPool once its results are written; the waiting thread calls
// TakeOverFromPool after the wait. QtConcurrent's work is started through StartConcurrently. Each
// direction has one token for the whole program, which orders a little more than Qt does, never
// less. Nothing of this does anything unless built with -fsanitize=thread.

#if defined(__SANITIZE_THREAD__)

#include <sanitizer/tsan_interface.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace ThreadHandOffTokens {
inline char toPool;
inline char fromPool;
} // namespace ThreadHandOffTokens

inline void HandOffToPool()
{
    __tsan_release(&ThreadHandOffTokens::toPool);
}

inline void TakeOverOnPool()
{
    __tsan_acquire(&ThreadHandOffTokens::toPool);
}

inline void HandOffFromPool()
{
    __tsan_release(&ThreadHandOffTokens::fromPool);
}

inline void TakeOverFromPool()
{
    __tsan_acquire(&ThreadHandOffTokens::fromPool);
}

// Returns start(), which starts QtConcurrent work, with the hand-off to the pool marked. What this
// thread reads and writes meanwhile stays hidden from the checker: the kernel that QtConcurrent's
// templates build here and that Qt hands to the pool where the checker cannot see it.
template <typename Start>
auto StartConcurrently(Start start)
{
    struct Hidden
    {
        Hidden() { __tsan_ignore_thread_begin(); }
        ~Hidden() { __tsan_ignore_thread_end(); }
    };
    HandOffToPool();
    const Hidden hidden;
    return start();
}

#else

inline void HandOffToPool()
{
}

inline void TakeOverOnPool()
{
}

inline void HandOffFromPool()
{
}

inline void TakeOverFromPool()
{
}

template <typename Start>
auto StartConcurrently(Start start)
{
    return start();
}

#endif
