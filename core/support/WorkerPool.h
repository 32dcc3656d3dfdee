#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The program's pool of worker threads, which all its pool work goes through. A piece goes to an
// idle thread, else to a thread made for it, up to MaxThreadCount threads, else it waits behind the
// busy ones. Making a thread says at once whether it could be made: where none could and none
// exists to take the piece, the pool refuses it and the caller runs it itself, and each later piece
// tries again, so threads are used again as soon as they can be made. The first refusal is said on
// stderr, once. Idle threads end after ThreadExpiry.
//
// The process's pool is made on first use and never destroyed, so nothing waits for its threads at
// exit. Its threads start with the floating-point mode that pixel work needs, whatever the mode of
// the thread that made them.
//
// The thread checker sees nothing of the pool's own queue and locks, which would order every piece
// after those that went through the queue before it and so hide races between them: a piece is
// ordered after what its starting thread did before Start, and after nothing else of the pool's.
// A wait for pieces is ordered after them by a lock that the checker sees (that of their group,
// ClaimedPoolWork) or by marks of its own (core/support/ThreadHandOff.h).
class WorkerPool
{
public:
    enum class Start
    {
        Queue,     // to a thread now, else behind the busy ones
        FreeThread // only to a thread free now or made for it
    };
    // Makes a thread that runs threadMain; 0 when made, else the reason (an errno value).
    using ThreadMaker = std::function<int(std::function<void()> threadMain)>;

    static constexpr std::chrono::seconds ThreadExpiry {30};

    // The process's pool, of ProcessorCount() threads (core/support/ProcessorCount.h).
    static WorkerPool& Global();

    WorkerPool(int maxThreadCount, ThreadMaker makeThread);
    // Ends the threads once they have run what waits for them. The process's pool is never destroyed.
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Hands piece to a thread as mode says; false when no thread takes it (nothing of it is kept).
    // Raises std::bad_alloc. Pieces must not throw.
    bool StartPiece(std::function<void()> piece, Start mode);

    int MaxThreadCount() const;
    // Tests: lets the pool make up to count threads.
    void SetMaxThreadCountForTesting(int count);
    // Tests: waits until no thread runs a piece, at most limit; false when one still does.
    bool WaitUntilIdleForTesting(std::chrono::milliseconds limit);

private:
    struct Job;

    void Work(std::unique_ptr<Job> first);
    // Waits for the next job; none when this thread is to end.
    std::unique_ptr<Job> TakeNext();
    // Gives job to an idle or busy thread that exists; false when none does (or none is free now,
    // for FreeThread), job then unchanged. Call with the lock held.
    bool GiveToThreadLocked(std::unique_ptr<Job>& job, Start mode);
    static void SayRefused(int reason);

    const ThreadMaker makeThread;
    int maxThreads;
    mutable std::mutex mutex;
    std::condition_variable wake;           // idle threads wait here for a job
    std::condition_variable threadsChanged; // a thread went idle or ended
    std::deque<std::unique_ptr<Job>> queue;
    int threads = 0; // made and not ended, counting those being made
    int making = 0;  // being made
    int idle = 0;    // waiting for a job
    bool stopping = false;
    bool refusalSaid = false;
};
