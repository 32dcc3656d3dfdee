#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Pieces of work handed to the global thread pool, each run once: by the pool thread that starts it
// first, or by the thread that owns the group when that one claims it first. The pool may accept a
// piece and never start it (when it cannot create a thread for it), so the owner never waits for a
// piece that no thread has started: it runs or drops what is unclaimed, and waits only for pieces
// that a pool thread has begun. A pool thread that starts a piece after the owner has claimed it
// leaves at once, touching nothing of the group's. Create, use and destroy the group on one thread;
// pieces must not throw when they run on the pool.
class ClaimedPoolWork
{
public:
    using Clock = std::chrono::steady_clock;
    // How work reaches the pool: Queue hands it over even when no thread is free (it then waits in
    // the pool's queue); FreeThread only when a thread is free now, else not at all.
    enum class Start
    {
        Queue,
        FreeThread
    };
    // What hands a piece to the pool; true when the pool took it.
    using Starter = std::function<bool(std::function<void()> piece, Start mode)>;

    ClaimedPoolWork() = default;
    // Drops what no thread has started and waits for what has.
    ~ClaimedPoolWork();

    ClaimedPoolWork(const ClaimedPoolWork&) = delete;
    ClaimedPoolWork& operator=(const ClaimedPoolWork&) = delete;

    // Hands work to the pool as mode says; true when the pool took it (the piece then belongs to the
    // group), false when it did not (nothing of it is kept). Raises std::bad_alloc.
    bool Hand(std::function<void()> work, Start mode);

    // Claims a piece that no thread has started and runs it on this thread, in the pool threads'
    // floating-point mode (this thread's own is restored after); false when every piece is claimed.
    // What the piece raises leaves here, the piece counting as ended.
    bool RunUnclaimed();
    // Claims every piece that no thread has started, without running it; returns how many.
    int DropUnclaimed();
    // Waits until every piece claimed by a pool thread has ended. Call after the unclaimed pieces
    // are run or dropped.
    void WaitForClaimed();

    // When a piece was last handed to the pool or started by a pool thread.
    Clock::time_point LastPoolActivity() const;

    // Tests: replaces the global pool's start (empty: the pool again).
    static void SetStarterForTesting(Starter starter);

private:
    struct Piece;

    void Ended();
    void NotePoolActivity();

    std::vector<std::shared_ptr<Piece>> pieces;
    size_t nextUnclaimed = 0; // pieces before it are claimed
    std::mutex mutex;
    std::condition_variable ended;
    int pending = 0; // pieces not ended
    std::atomic<Clock::rep> lastPoolActivity {0};
};
