// Races on the program's worker pool (core/support/WorkerPool.h) that the thread checker must report
// with the project's suppressions and hand-off marks (core/support/ThreadHandOff.h). The argument
// names the race:
//   pool-tasks          two pieces write one value at once, without any order between them;
//   other-task-result   a thread waits for piece A alone, marked as the project marks its waits,
//                       then reads what piece B wrote;
//   item-destructor     the last reference to a piece's item goes with the piece, on the pool thread
//                       that ran it, after the piece has marked its end; the item's destructor writes
//                       a value that the thread that waited for the piece writes after its wait;
//   worker-pool-queue   a piece writes a value and then goes through the pool's lock; a piece
//                       started after that, through the pool alone, writes it too.
// Each race writes or reads a value named in the report. The stage of the test command that runs
// the threaded tests under the checker fails when the program ends without its report, since the
// checker could then no longer see such a race there. The threads meet through relaxed atomics,
// which order nothing for the checker.

#include "core/support/ThreadHandOff.h"
#include "core/support/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Until the pool's threads have ended their pieces: the races' values are then written.
constexpr std::chrono::minutes IdleLimit {1};

// Waits until flag is set, without ordering this thread after the one that set it.
void WaitUntilSet(const std::atomic<bool>& flag)
{
    while (!flag.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

// Each raced value lies on a line of its own: the checker keeps only the last few accesses to each
// 8 bytes, and the polls of a flag beside the value would push the racing access out.
constexpr size_t LineBytes = 64;

// Volatile, so that the compiler keeps the writes of a value that nobody reads.
alignas(LineBytes) volatile int racedValue = 0;
// Counts the pieces that have written; statically initialised, so that no thread writes it plainly.
std::atomic<int> arrived = 0;

// Writes the value, then waits for the other piece, so that the two run on two threads at once.
void WriteThenMeet(int value)
{
    racedValue = value;
    arrived.fetch_add(1, std::memory_order_relaxed);
    while (arrived.load(std::memory_order_relaxed) < 2)
        std::this_thread::yield();
}

int RacePoolTasks(WorkerPool& pool)
{
    pool.StartPiece([] { WriteThenMeet(1); }, WorkerPool::Start::Queue);
    pool.StartPiece([] { WriteThenMeet(2); }, WorkerPool::Start::Queue);
    pool.WaitUntilIdleForTesting(IdleLimit);
    return 0;
}

// The results of the two pieces, each its piece's hand-off object.
alignas(LineBytes) int taskAResult = 0;
alignas(LineBytes) int taskBResult = 0;
std::atomic<bool> taskAEnded = false;
std::atomic<bool> taskBEnded = false;

// Piece A ends after piece B has marked its end, so that one mark for every piece's end would order
// the waiting thread after B as well. A is busy until then, so B runs on a thread of its own.
int ReadOtherTaskResult(WorkerPool& pool)
{
    pool.StartPiece(
        [] {
            WaitUntilSet(taskBEnded);
            taskAResult = 1;
            HandOffFromPool(taskAResult);
            taskAEnded.store(true, std::memory_order_relaxed);
        },
        WorkerPool::Start::Queue);
    pool.StartPiece(
        [] {
            taskBResult = 2;
            HandOffFromPool(taskBResult);
            taskBEnded.store(true, std::memory_order_relaxed);
        },
        WorkerPool::Start::Queue);
    WaitUntilSet(taskAEnded);
    TakeOverFromPool(taskAResult);
    const int sum = taskAResult + taskBResult;
    pool.WaitUntilIdleForTesting(IdleLimit);
    return sum == 3 ? 0 : 1;
}

alignas(LineBytes) int itemsDestroyed = 0;

struct Item
{
    ~Item() { ++itemsDestroyed; }
};

// The end that the piece marks for its waiting thread.
int pieceEnd = 0;
std::atomic<bool> pieceEnded = false;

// Nothing but the item's destructor's write and the wait's lie between the two threads: the piece
// holds the only reference to its item, which goes when the pool lets the piece go, after the
// piece's end is marked.
int RaceItemDestructor(WorkerPool& pool)
{
    pool.StartPiece(
        [item = std::make_shared<Item>()] {
            pieceEnd = 1;
            HandOffFromPool(pieceEnd);
            pieceEnded.store(true, std::memory_order_relaxed);
        },
        WorkerPool::Start::Queue);
    WaitUntilSet(pieceEnded);
    TakeOverFromPool(pieceEnd);
    itemsDestroyed = 0;
    pool.WaitUntilIdleForTesting(IdleLimit);
    return 0;
}

// Written by piece A, then by piece B, which is started after A has gone through the pool's lock.
alignas(LineBytes) volatile int queuedValue = 0;
std::atomic<bool> pieceAWrote = false;
std::atomic<bool> pieceBWrote = false;

// Were the pool's lock seen by the checker, B would be ordered after A's write.
int RaceThroughTheWorkerPool(WorkerPool& pool)
{
    pool.StartPiece(
        [&pool] {
            queuedValue = 1;
            pool.MaxThreadCount();
            pieceAWrote.store(true, std::memory_order_relaxed);
            // Busy until B has written, so that B runs on another thread.
            WaitUntilSet(pieceBWrote);
        },
        WorkerPool::Start::Queue);
    WaitUntilSet(pieceAWrote);
    pool.StartPiece(
        [] {
            queuedValue = 2;
            pieceBWrote.store(true, std::memory_order_relaxed);
        },
        WorkerPool::Start::Queue);
    pool.WaitUntilIdleForTesting(IdleLimit);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    WorkerPool& pool = WorkerPool::Global();
    pool.SetMaxThreadCountForTesting(std::max(2, pool.MaxThreadCount()));
    const char* race = argc == 2 ? argv[1] : "";
    if (std::strcmp(race, "pool-tasks") == 0)
        return RacePoolTasks(pool);
    if (std::strcmp(race, "other-task-result") == 0)
        return ReadOtherTaskResult(pool);
    if (std::strcmp(race, "item-destructor") == 0)
        return RaceItemDestructor(pool);
    if (std::strcmp(race, "worker-pool-queue") == 0)
        return RaceThroughTheWorkerPool(pool);
    std::fputs("usage: thread-checker-canary pool-tasks|other-task-result|item-destructor|worker-pool-queue\n", stderr);
    return 2;
}
