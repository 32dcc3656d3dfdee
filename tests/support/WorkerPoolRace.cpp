#include "tests/support/WorkerPoolRace.h"

#include "core/support/WorkerPool.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace {

// Written by piece A, then by piece B, which is started after A has gone through the pool's lock.
volatile int queuedValue = 0;
// Relaxed, so that they order nothing for the checker.
std::atomic<bool> pieceAWrote = false;
std::atomic<bool> pieceBWrote = false;

} // namespace

int RaceThroughTheWorkerPool()
{
    WorkerPool& pool = WorkerPool::Global();
    pool.SetMaxThreadCountForTesting(std::max(2, pool.MaxThreadCount()));
    pool.StartPiece(
        [&pool] {
            queuedValue = 1;
            pool.MaxThreadCount();
            pieceAWrote.store(true, std::memory_order_relaxed);
            // Busy until B has written, so that B runs on another thread.
            while (!pieceBWrote.load(std::memory_order_relaxed))
                QThread::yieldCurrentThread();
        },
        WorkerPool::Start::Queue);
    while (!pieceAWrote.load(std::memory_order_relaxed))
        QThread::yieldCurrentThread();
    pool.StartPiece(
        [] {
            queuedValue = 2;
            pieceBWrote.store(true, std::memory_order_relaxed);
        },
        WorkerPool::Start::Queue);
    pool.WaitUntilIdleForTesting(std::chrono::minutes(1));
    return 0;
}
