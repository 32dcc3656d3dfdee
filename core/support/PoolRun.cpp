#include "core/support/PoolRun.h"

#include <chrono>
#include <utility>

PoolRun::PoolRun(Reduce reduce, QMResult initial)
    : reduce(reduce)
    , initial(initial)
    , reduced(initial)
{
    overdueCheck.setSingleShot(true);
    connect(&overdueCheck, &QTimer::timeout, this, &PoolRun::RunOverduePiece);
}

PoolRun::~PoolRun()
{
    overdueCheck.stop();
}

void PoolRun::Start(std::vector<Piece> work)
{
    // What is left of the run before goes first: its unstarted pieces are dropped and its started
    // ones waited for, so that none of them counts in this run. Its end is never reported.
    Cancel();
    pieces.reset();
    running = false;
    pieces = std::make_unique<ClaimedPoolWork>();
    const int number = ++runNumber;
    running = true;
    canceled = false;
    {
        const std::lock_guard lock(mutex);
        reduced = initial;
        remaining = static_cast<int>(work.size());
    }
    size_t handed = 0;
    try {
        for (; handed < work.size(); ++handed)
            pieces->Queue([this, number, run = std::move(work[handed])] { PieceEnded(number, run()); });
        overdueCheck.start(std::chrono::ceil<std::chrono::milliseconds>(pieces->UntilOverdue()));
        if (work.empty())
            PostEnd(number);
    } catch (...) {
        {
            const std::lock_guard lock(mutex);
            remaining -= static_cast<int>(work.size() - handed);
        }
        Cancel();
        WaitForStarted();
        running = false;
        throw;
    }
}

void PoolRun::Cancel()
{
    if (!running)
        return;
    canceled = true;
    const int dropped = pieces->DropUnclaimed();
    if (dropped == 0)
        return;
    const std::lock_guard lock(mutex);
    remaining -= dropped;
    if (remaining == 0)
        PostEnd(runNumber);
}

void PoolRun::WaitForStarted()
{
    if (pieces)
        pieces->WaitForClaimed();
}

QMResult PoolRun::Result() const
{
    const std::lock_guard lock(mutex);
    return reduced;
}

void PoolRun::EndRun(int number)
{
    if (number != runNumber || !running)
        return; // the end of an earlier run, or one already reported
    {
        // Orders what the pieces wrote before this thread's reads.
        const std::lock_guard lock(mutex);
        if (remaining > 0)
            return;
    }
    running = false;
    overdueCheck.stop();
    emit Finished();
}

void PoolRun::PieceEnded(int number, QMResult result)
{
    const std::lock_guard lock(mutex);
    reduce(reduced, result);
    // Posted under the lock: the destructor, which waits for the piece, then drops it if undelivered.
    if (--remaining == 0)
        PostEnd(number);
}

void PoolRun::PostEnd(int number)
{
    try {
        // Named, so that the queued call is made inside Qt alone: a call object built here and run
        // there would hand memory over through Qt's queue, which the thread checker cannot see.
        QMetaObject::invokeMethod(this, "EndRun", Qt::QueuedConnection, Q_ARG(int, number));
    } catch (...) {
        // Without the post the overdue check ends the run.
    }
}

void PoolRun::RunOverduePiece()
{
    if (!running)
        return;
    bool ended = false;
    {
        const std::lock_guard lock(mutex);
        ended = remaining == 0;
    }
    if (ended) {
        EndRun(runNumber);
        return;
    }
    // Each piece run here is followed by a check of its own, so events come between them.
    if (pieces->RunOverdue()) {
        overdueCheck.start(0);
        return;
    }
    const auto until = pieces->UntilOverdue();
    overdueCheck.start(until > until.zero() ? std::chrono::ceil<std::chrono::milliseconds>(until)
                                            : ClaimedPoolWork::OverdueBound);
}
