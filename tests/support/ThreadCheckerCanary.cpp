// Races on Qt's global thread pool and on the program's worker pool that the thread checker must
// report with the project's suppressions and hand-off marks (core/support/ThreadHandOff.h). The
// argument names the race:
//   pool-tasks          two tasks write one value at once, without any order between them;
//   other-task-result   a thread waits for task A alone, marked as the project marks its waits,
//                       then reads what task B wrote;
//   item-destructor     the last reference to a QtConcurrent run's item goes with the run, on the
//                       pool thread that ends it, where the item's destructor writes a value that
//                       the thread that waited for the run writes after its wait;
//   worker-pool-queue   a piece on the worker pool writes a value and then goes through the pool's
//                       lock; a piece started after that, through the pool alone, writes it too.
// Each race writes or reads a value named in the report. The stage of the test command that runs
// the threaded tests under the checker fails when the program ends without its report, since the
// checker could then no longer see such a race there.

#include "core/support/ThreadHandOff.h"
#include "tests/support/WorkerPoolRace.h"

#include <QFuture>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace {

// Volatile, so that the compiler keeps the writes of a value that nobody reads.
volatile int racedValue = 0;
// Counts the tasks that have written; statically initialised, so that no thread writes it plainly.
std::atomic<int> arrived = 0;

// Writes the value, then waits for the other task, so that the two run on two threads at once.
// The relaxed counter orders nothing for the checker.
void WriteThenMeet(int value)
{
    racedValue = value;
    arrived.fetch_add(1, std::memory_order_relaxed);
    while (arrived.load(std::memory_order_relaxed) < 2)
        QThread::yieldCurrentThread();
}

int RacePoolTasks(QThreadPool& pool)
{
    pool.start([] { WriteThenMeet(1); });
    pool.start([] { WriteThenMeet(2); });
    pool.waitForDone();
    return 0;
}

// The results of the two tasks, each its task's hand-off object.
int taskAResult = 0;
int taskBResult = 0;
// Set once task B has marked its end; relaxed, so that it orders nothing for the checker.
std::atomic<bool> taskBEnded = false;

// Task A ends after task B has marked its end, so that one mark for every task's end would order
// the waiting thread after B as well.
int ReadOtherTaskResult(QThreadPool& pool)
{
    QSemaphore taskAEnded;
    HandOffToPool(taskBResult);
    pool.start([] {
        TakeOverOnPool(taskBResult);
        taskBResult = 2;
        HandOffFromPool(taskBResult);
        taskBEnded.store(true, std::memory_order_relaxed);
    });
    HandOffToPool(taskAResult);
    pool.start([&taskAEnded] {
        TakeOverOnPool(taskAResult);
        while (!taskBEnded.load(std::memory_order_relaxed))
            QThread::yieldCurrentThread();
        taskAResult = 1;
        HandOffFromPool(taskAResult);
        taskAEnded.release();
    });
    taskAEnded.acquire();
    TakeOverFromPool(taskAResult);
    const int sum = taskAResult + taskBResult;
    pool.waitForDone();
    return sum == 3 ? 0 : 1;
}

int itemsDestroyed = 0;

struct Item
{
    ~Item() { ++itemsDestroyed; }
};

int CountItem(const std::shared_ptr<Item>&)
{
    return 1;
}

void AddCount(int& sum, int value)
{
    sum += value;
}

// Starts a run over one item, which only the run holds. What this thread writes meanwhile stays
// hidden from the checker: the item and the kernel that QtConcurrent's templates build here, which
// Qt hands to the pool where the checker cannot see it.
QFuture<int> StartHidden(QThreadPool& pool)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_begin();
#endif
    QFuture<int> run =
        QtConcurrent::mappedReduced<int>(&pool, std::vector {std::make_shared<Item>()}, CountItem, AddCount, 0);
#if defined(__SANITIZE_THREAD__)
    __tsan_ignore_thread_end();
#endif
    return run;
}

// Nothing but the item's destructor's write and the wait's lie between the two threads.
int RaceItemDestructor(QThreadPool& pool)
{
    QFuture<int> run = StartHidden(pool);
    // Polled rather than waited for, so that this thread never runs the run itself.
    while (!run.isFinished())
        QThread::yieldCurrentThread();
    itemsDestroyed = 0;
    pool.waitForDone();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.setMaxThreadCount(std::max(2, pool.maxThreadCount()));
    const char* race = argc == 2 ? argv[1] : "";
    if (std::strcmp(race, "pool-tasks") == 0)
        return RacePoolTasks(pool);
    if (std::strcmp(race, "other-task-result") == 0)
        return ReadOtherTaskResult(pool);
    if (std::strcmp(race, "item-destructor") == 0)
        return RaceItemDestructor(pool);
    if (std::strcmp(race, "worker-pool-queue") == 0)
        return RaceThroughTheWorkerPool();
    std::fputs("usage: thread-checker-canary pool-tasks|other-task-result|item-destructor|worker-pool-queue\n", stderr);
    return 2;
}
