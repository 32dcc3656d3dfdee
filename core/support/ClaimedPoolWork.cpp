#include "core/support/ClaimedPoolWork.h"

#include "core/support/FloatingPointMode.h"
#include "core/support/FloatingPointModeSaver.h"
#include "core/support/ThreadHandOff.h"

#include <QRunnable>
#include <QThreadPool>

#include <utility>

namespace {

std::mutex starterMutex;
ClaimedPoolWork::Starter starterForTesting;

// Runs a piece's closure on the pool, which deletes it after the run. Made here rather than by Qt
// from a function, which Qt does not free when an allocation of its copy fails.
class PooledClosure : public QRunnable
{
public:
    explicit PooledClosure(std::function<void()> closure)
        : closure(std::move(closure))
    {
    }
    void run() override
    {
        TakeOverOnPool(*this);
        closure();
    }

private:
    std::function<void()> closure;
};

bool StartOnPool(std::function<void()> piece, ClaimedPoolWork::Start mode)
{
    {
        const std::lock_guard lock(starterMutex);
        if (starterForTesting)
            return starterForTesting(std::move(piece), mode);
    }
    auto runnable = std::make_unique<PooledClosure>(std::move(piece));
    QThreadPool& pool = *QThreadPool::globalInstance();
    HandOffToPool(*runnable);
    if (mode == ClaimedPoolWork::Start::FreeThread) {
        if (!pool.tryStart(runnable.get()))
            return false;
    } else {
        pool.start(runnable.get());
    }
    runnable.release();
    return true;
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

bool ClaimedPoolWork::Hand(std::function<void()> work, Start mode)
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
    if (!taken) {
        piece->claimed = true;
        pieces.pop_back();
        Ended();
    }
    return taken;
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

void ClaimedPoolWork::Ended()
{
    // Notified under the lock: the owner may destroy the group as soon as it sees the count fall.
    const std::lock_guard lock(mutex);
    if (--pending == 0)
        ended.notify_all();
}

void ClaimedPoolWork::NotePoolActivity()
{
    lastPoolActivity.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}
