#include "core/support/WorkerPool.h"

#include "core/support/FloatingPointMode.h"
#include "core/support/ProcessorCount.h"
#include "core/support/ThreadHandOff.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SANITIZE_THREAD__)
extern "C" {
void AnnotateIgnoreSyncBegin(const char* file, int line);
void AnnotateIgnoreSyncEnd(const char* file, int line);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

namespace {

// While it lives, the thread checker sees neither the calling thread's memory accesses nor its
// locks: the pool's queue and counters, which only the pool's lock orders.
class HiddenFromThreadChecker
{
public:
#if defined(__SANITIZE_THREAD__)
    HiddenFromThreadChecker()
    {
        AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
        __tsan_ignore_thread_begin();
    }
    ~HiddenFromThreadChecker()
    {
        __tsan_ignore_thread_end();
        AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
    }
#else
    HiddenFromThreadChecker()
    {
    }
    ~HiddenFromThreadChecker()
    {
    }
#endif
    HiddenFromThreadChecker(const HiddenFromThreadChecker&) = delete;
    HiddenFromThreadChecker& operator=(const HiddenFromThreadChecker&) = delete;
};

int MakeDetachedThread(std::function<void()> threadMain)
{
    try {
        std::thread(std::move(threadMain)).detach();
        return 0;
    } catch (const std::system_error& failure) {
        return failure.code().value();
    }
}

} // namespace

// One piece of work, from its start until a thread has run it; its address marks its hand-off.
struct WorkerPool::Job
{
    std::function<void()> work;
};

WorkerPool& WorkerPool::Global()
{
    // Never destroyed, so that nothing waits for its threads at exit; held here, so that leak
    // checkers see it reachable.
    static WorkerPool* const pool = new WorkerPool(ProcessorCount(), MakeDetachedThread);
    return *pool;
}

WorkerPool::WorkerPool(int maxThreadCount, ThreadMaker makeThread)
    : makeThread(std::move(makeThread))
    , maxThreads(maxThreadCount)
{
}

WorkerPool::~WorkerPool()
{
    const HiddenFromThreadChecker hidden;
    std::unique_lock lock(mutex);
    stopping = true;
    wake.notify_all();
    threadsChanged.wait(lock, [this] { return threads == 0; });
}

bool WorkerPool::StartPiece(std::function<void()> piece, Start mode)
{
    auto job = std::make_unique<Job>();
    job->work = std::move(piece);
    // After everything the piece reads has been written, its closure included.
    HandOffToPool(*job);
    {
        const HiddenFromThreadChecker hidden;
        const std::lock_guard lock(mutex);
        if (GiveToThreadLocked(job, mode))
            return true;
        if (threads >= maxThreads)
            return false;
        ++threads;
        ++making;
    }
    // Made outside the lock and seen by the checker: the new thread starts after what this one did.
    Job* const first = job.get();
    int reason = 0;
    try {
        reason = makeThread([this, first] { Work(std::unique_ptr<Job>(first)); });
    } catch (...) {
        const HiddenFromThreadChecker hidden;
        const std::lock_guard lock(mutex);
        --making;
        --threads;
        threadsChanged.notify_all();
        throw;
    }
    if (reason == 0)
        job.release(); // the new thread's own
    bool sayRefusal = false;
    {
        const HiddenFromThreadChecker hidden;
        const std::lock_guard lock(mutex);
        --making;
        if (reason == 0)
            return true;
        --threads;
        threadsChanged.notify_all();
        // Behind the threads that exist, if any.
        if (mode == Start::Queue && threads > making) {
            queue.push_back(std::move(job));
            wake.notify_one();
            return true;
        }
        if (mode == Start::Queue) {
            sayRefusal = !refusalSaid;
            refusalSaid = true;
        }
    }
    if (sayRefusal)
        SayRefused(reason);
    return false;
}

int WorkerPool::MaxThreadCount() const
{
    const HiddenFromThreadChecker hidden;
    const std::lock_guard lock(mutex);
    return maxThreads;
}

void WorkerPool::SetMaxThreadCountForTesting(int count)
{
    const HiddenFromThreadChecker hidden;
    const std::lock_guard lock(mutex);
    maxThreads = count;
}

bool WorkerPool::WaitUntilIdleForTesting(std::chrono::milliseconds limit)
{
    const HiddenFromThreadChecker hidden;
    std::unique_lock lock(mutex);
    return threadsChanged.wait_for(lock, limit, [this] { return queue.empty() && idle == threads - making; });
}

void WorkerPool::Work(std::unique_ptr<Job> job)
{
    PrepareWorkerFloatingPoint();
    while (job) {
        TakeOverOnPool(*job);
        job->work();
        job.reset();
        job = TakeNext();
    }
}

std::unique_ptr<WorkerPool::Job> WorkerPool::TakeNext()
{
    const HiddenFromThreadChecker hidden;
    std::unique_lock lock(mutex);
    ++idle;
    threadsChanged.notify_all();
    wake.wait_for(lock, ThreadExpiry, [this] { return !queue.empty() || stopping; });
    --idle;
    if (queue.empty()) {
        --threads;
        threadsChanged.notify_all();
        return nullptr;
    }
    std::unique_ptr<Job> job = std::move(queue.front());
    queue.pop_front();
    // Passes the wake on to the job behind this one (see GiveToThreadLocked).
    if (!queue.empty() && idle > 0)
        wake.notify_one();
    return job;
}

bool WorkerPool::GiveToThreadLocked(std::unique_ptr<Job>& job, Start mode)
{
    const bool idleThreadLeft = idle > static_cast<int>(queue.size());
    const bool allThreadsMade = threads >= maxThreads && threads > making;
    if (!idleThreadLeft && !(mode == Start::Queue && allThreadsMade))
        return false;
    queue.push_back(std::move(job));
    // Only the first job that waits wakes a thread from here; each thread that takes a job wakes the
    // next for the job behind it. A burst of jobs is so woken by the threads that start them, whose
    // cores are busy anyway, not all by the handing thread while it still holds its own core, which
    // leaves the last woken thread queued behind a busy one.
    if (queue.size() == 1)
        wake.notify_one();
    return true;
}

void WorkerPool::SayRefused(int reason)
{
    const std::string why = std::error_code(reason, std::generic_category()).message();
    std::fprintf(stderr,
                 "Thread pool: no thread could be made (%s); work that no thread takes runs on the thread that "
                 "waits for it\n",
                 why.c_str());
}
