#include "core/support/ClaimedPoolWork.h"

#include "core/support/FloatingPointMode.h"
#include "core/support/FloatingPointModeSaver.h"

#include <algorithm>
#include <utility>

namespace {

std::mutex starterMutex;
ClaimedPoolWork::Starter starterForTesting;
std::atomic<ClaimedPoolWork::ClockReading> clockForTesting {nullptr};

ClaimedPoolWork::Clock::time_point Now()
{
    const ClaimedPoolWork::ClockReading now = clockForTesting.load(std::memory_order_relaxed);
    return now ? now() : ClaimedPoolWork::Clock::now();
}

bool StartOnPool(std::function<void()> piece, WorkerPool::Start mode)
{
    {
        const std::lock_guard lock(starterMutex);
        if (starterForTesting)
            return starterForTesting(std::move(piece), mode);
    }
    return WorkerPool::Global().StartPiece(std::move(piece), mode);
}

} // namespace

// One piece: its work, until a thread claims it, and the group it counts in. Shared by the group and
// the closure handed to the pool, which may outlive the group; the closure reaches the group only
// after it has claimed the piece, which the group waits for.
struct ClaimedPoolWork::Piece
{
    std::atomic<bool> claimed {false};
    std::function<void()> work;
    ClaimedPoolWork* group = nullptr;
};

ClaimedPoolWork::~ClaimedPoolWork()
{
    DropUnclaimed();
    WaitForClaimed();
}

void ClaimedPoolWork::Queue(std::function<void()> work)
{
    Hand(std::move(work), WorkerPool::Start::Queue);
}

bool ClaimedPoolWork::StartOnFreeThread(std::function<void()> work)
{
    return Hand(std::move(work), WorkerPool::Start::FreeThread);
}

bool ClaimedPoolWork::Hand(std::function<void()> work, WorkerPool::Start mode)
{
    auto piece = std::make_shared<Piece>();
    piece->work = std::move(work);
    piece->group = this;
    std::function<void()> onPool = [piece] {
        if (piece->claimed.exchange(true))
            return;
        ClaimedPoolWork& group = *piece->group;
        group.NotePoolActivity();
        std::function<void()> claimed = std::move(piece->work);
        claimed();
        claimed = nullptr;
        group.Ended();
    };
    // Counted and kept only once nothing more can fail before the hand-off.
    pieces.push_back(piece);
    {
        const std::lock_guard lock(mutex);
        ++pending;
    }
    NotePoolActivity();
    bool taken = false;
    try {
        taken = StartOnPool(std::move(onPool), mode);
    } catch (...) {
        // Whatever the pool may hold of it finds it claimed and leaves it.
        piece->claimed = true;
        pieces.pop_back();
        Ended();
        throw;
    }
    if (taken)
        return true;
    if (mode == WorkerPool::Start::Queue) {
        poolRefused = true; // kept for the owner
        return false;
    }
    piece->claimed = true;
    pieces.pop_back();
    Ended();
    return false;
}

bool ClaimedPoolWork::RunUnclaimed()
{
    while (nextUnclaimed < pieces.size()) {
        Piece& piece = *pieces[nextUnclaimed++];
        if (piece.claimed.exchange(true))
            continue;
        std::function<void()> work = std::move(piece.work);
        const FloatingPointModeSaver saved;
        PrepareWorkerFloatingPoint();
        try {
            work();
        } catch (...) {
            Ended();
            throw;
        }
        Ended();
        return true;
    }
    return false;
}

ClaimedPoolWork::Clock::duration ClaimedPoolWork::UntilOverdue()
{
    const Clock::time_point now = Now();
    if (!firstOverdueCheck)
        firstOverdueCheck = now;
    if (poolRefused)
        return Clock::duration::zero();
    const Clock::duration idle = now - std::max(*firstOverdueCheck, LastPoolActivity());
    return std::max(Clock::duration::zero(), Clock::duration(OverdueBound) - idle);
}

bool ClaimedPoolWork::RunOverdue()
{
    return UntilOverdue() == Clock::duration::zero() && RunUnclaimed();
}

int ClaimedPoolWork::DropUnclaimed()
{
    int dropped = 0;
    for (; nextUnclaimed < pieces.size(); ++nextUnclaimed) {
        Piece& piece = *pieces[nextUnclaimed];
        if (!piece.claimed.exchange(true)) {
            piece.work = nullptr;
            Ended();
            ++dropped;
        }
    }
    return dropped;
}

void ClaimedPoolWork::WaitForClaimed()
{
    std::unique_lock lock(mutex);
    ended.wait(lock, [this] { return pending == 0; });
}

ClaimedPoolWork::Clock::time_point ClaimedPoolWork::LastPoolActivity() const
{
    return Clock::time_point(Clock::duration(lastPoolActivity.load(std::memory_order_relaxed)));
}

void ClaimedPoolWork::SetStarterForTesting(Starter starter)
{
    const std::lock_guard lock(starterMutex);
    starterForTesting = std::move(starter);
}

void ClaimedPoolWork::SetClockForTesting(ClockReading now)
{
    clockForTesting.store(now, std::memory_order_relaxed);
}

void ClaimedPoolWork::Ended()
{
    // Notified under the lock: the owner may destroy the group as soon as it sees the count fall.
    const std::lock_guard lock(mutex);
    if (--pending == 0)
        ended.notify_all();
}

void ClaimedPoolWork::NotePoolActivity()
{
    lastPoolActivity.store(Now().time_since_epoch().count(), std::memory_order_relaxed);
}
