#pragma once

#include "core/support/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Pieces of work handed to the worker pool, each run once: by the pool thread that starts it first,
// or by the thread that owns the group when that one claims it first. The owner never waits for a
// piece that no thread has started: it runs or drops what is unclaimed, and waits only for pieces
// that a pool thread has begun. A pool thread that starts a piece after the owner has claimed it
// leaves at once, touching nothing of the group's. Create, use and destroy the group on one thread;
// pieces must not throw when they run on the pool.
//
// The overdue rule: a piece that no thread has started is overdue once the pool could not take it,
// or has neither been given nor started one of the group's for OverdueBound. The owner then runs it
// itself, so that work the pool has taken but does not start still ends, only later.
class ClaimedPoolWork
{
public:
    using Clock = std::chrono::steady_clock;
    using ClockReading = Clock::time_point (*)();
    // What hands a piece to the pool; true when the pool took it.
    using Starter = std::function<bool(std::function<void()> piece, WorkerPool::Start mode)>;

    static constexpr std::chrono::milliseconds OverdueBound {250};

    ClaimedPoolWork() = default;
    // Drops what no thread has started and waits for what has.
    ~ClaimedPoolWork();

    ClaimedPoolWork(const ClaimedPoolWork&) = delete;
    ClaimedPoolWork& operator=(const ClaimedPoolWork&) = delete;

    // Hands work to the pool, which queues it when no thread is free. When the pool has no thread
    // for it and can make none, the group keeps it for the owner, overdue at once. Raises
    // std::bad_alloc (nothing of the work is then kept).
    void Queue(std::function<void()> work);
    // Hands work to the pool only when a thread is free for it now or can be made for it; false
    // when not (nothing of it is kept). Raises std::bad_alloc.
    bool StartOnFreeThread(std::function<void()> work);

    // Claims a piece that no thread has started and runs it on this thread, in the pool threads'
    // floating-point mode (this thread's own is restored after); false when every piece is claimed.
    // What the piece raises leaves here, the piece counting as ended.
    bool RunUnclaimed();
    // How long until the pieces that no thread has started are overdue, counted at the earliest
    // from the first call of this or RunOverdue; zero once they are.
    Clock::duration UntilOverdue();
    // Runs here one piece that no thread has started, if it is overdue; true when it ran one. What
    // the piece raises leaves here.
    bool RunOverdue();
    // Claims every piece that no thread has started, without running it; returns how many.
    int DropUnclaimed();
    // Waits until every piece claimed by a pool thread has ended. Call after the unclaimed pieces
    // are run or dropped.
    void WaitForClaimed();

    // Tests: replaces the worker pool's start (empty: the pool again).
    static void SetStarterForTesting(Starter starter);
    // Tests: replaces the clock of the overdue rule (null: the steady clock).
    static void SetClockForTesting(ClockReading now);

private:
    struct Piece;

    bool Hand(std::function<void()> work, WorkerPool::Start mode);
    void Ended();
    void NotePoolActivity();
    Clock::time_point LastPoolActivity() const;

    std::vector<std::shared_ptr<Piece>> pieces;
    size_t nextUnclaimed = 0; // pieces before it are claimed
    std::mutex mutex;
    std::condition_variable ended;
    int pending = 0;          // pieces not ended
    bool poolRefused = false; // a piece waits that the pool could not take
    std::optional<Clock::time_point> firstOverdueCheck;
    std::atomic<Clock::rep> lastPoolActivity {0};
};
