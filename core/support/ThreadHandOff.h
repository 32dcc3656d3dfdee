#pragma once

// Marks for the thread checker (-fsanitize=thread) where work passes between threads through Qt:
// into work started on the thread pool, and back to a thread that waited for it through Qt (a
// future, a watcher, a semaphore). Qt is built without the checker, so its locks and queues are
// invisible to it, and such a hand-off would look like a race.
//
// Each hand-off is named by an object that both of its sides know: the runnable itself, the task
// or the item that the work is given, or the object that a thread waits on. The starting thread
// calls HandOffToPool with it once everything the work reads is written, the work's own closure
// included, just before the start; the work calls TakeOverOnPool with it before it reads any of
// that, and HandOffFromPool once its results are written; the waiting thread calls
// TakeOverFromPool with it after the wait. A waiting thread is thus ordered after the work it
// waited for and no other, and work that shares the object of its start is not ordered after
// another one's end: each direction has a mark of its own. QtConcurrent's work is started through
// StartConcurrently, which hands on each item, runs the work through ItemOnPool and gives it the
// items' places in their list, by plain pointer: the run then copies, and the thread that ends it
// frees, no count of references that no mark could order for that thread. The list outlives the
// run; the waiting thread takes the items back through TakeOverEachFromPool. Nothing of this does
// anything unless built with -fsanitize=thread.

#include <memory>
#include <vector>

namespace ThreadHandOffMarks {

// The places of the items in their list, in order.
template <typename Items>
auto PlacesOf(const Items& items)
{
    std::vector<const typename Items::value_type*> places;
    places.reserve(items.size());
    for (const auto& item : items)
        places.push_back(&item);
    return places;
}

} // namespace ThreadHandOffMarks

#if defined(__SANITIZE_THREAD__)

#include <sanitizer/tsan_interface.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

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

// What this thread reads and writes while it lives stays hidden from the checker.
struct Hidden
{
    Hidden() { __tsan_ignore_thread_begin(); }
    ~Hidden() { __tsan_ignore_thread_end(); }
    Hidden(const Hidden&) = delete;
    Hidden& operator=(const Hidden&) = delete;
};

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

// For work that finds the object only through what was handed over with it, a pointer that its
// closure or its run holds: the pointer is read hidden from the checker, since this take-over is
// what orders the writes before the start for it. Returns the object.
template <typename Pointer>
const auto& TakeOverOnPoolThrough(const Pointer& handOff)
{
    const auto* object = [&] {
        const ThreadHandOffMarks::Hidden hidden;
        return std::to_address(handOff);
    }();
    TakeOverOnPool(*object);
    return *object;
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

// Takes over the end of the work on each item of a run started through StartConcurrently.
template <typename Items>
void TakeOverEachFromPool(const Items& items)
{
    for (const auto& item : items)
        TakeOverFromPool(item);
}

// Returns start(places), which starts QtConcurrent work on places, the items' places in their
// list, with the hand-off of each item to the pool marked. What this thread reads and writes
// meanwhile stays hidden from the checker: the list of places and the kernel that QtConcurrent's
// templates build here, which Qt hands to the pool where the checker cannot see it.
template <typename Items, typename Start>
auto StartConcurrently(const Items& items, Start start)
{
    for (const auto& item : items)
        HandOffToPool(item);
    const ThreadHandOffMarks::Hidden hidden;
    return start(ThreadHandOffMarks::PlacesOf(items));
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

template <typename Pointer>
const auto& TakeOverOnPoolThrough(const Pointer& handOff)
{
    return *std::to_address(handOff);
}

template <typename Object>
void HandOffFromPool(const Object&)
{
}

template <typename Object>
void TakeOverFromPool(const Object&)
{
}

template <typename Items>
void TakeOverEachFromPool(const Items&)
{
}

template <typename Items, typename Start>
auto StartConcurrently(const Items& items, Start start)
{
    return start(ThreadHandOffMarks::PlacesOf(items));
}

#endif

// The map function of QtConcurrent work started through StartConcurrently: takes over the item at
// the place it is given, runs work on it and hands the end of that back.
template <typename Work>
struct ItemOnPool
{
    template <typename Item>
    auto operator()(const Item* const& place) const
    {
        const Item& item = TakeOverOnPoolThrough(place);
        auto result = work(item);
        HandOffFromPool(item);
        return result;
    }

    Work work;
};
