#pragma once

#include "core/support/ClaimedPoolWork.h"
#include "core/support/ThreadHandOff.h"
#include "tests/support/Waiting.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velarix::test {

// While it lives, the global pool takes every piece of work handed to it and starts none, as Qt's
// pool does when it cannot create a thread. It keeps them, to start them late. Work that reaches
// Qt's pool by any other way waits in its queue: every thread of the pool is held meanwhile.
class PoolThatStartsNothing
{
public:
    PoolThatStartsNothing()
    {
        ClaimedPoolWork::SetStarterForTesting([this](std::function<void()> piece, ClaimedPoolWork::Start) {
            const std::lock_guard lock(mutex);
            kept.push_back(std::move(piece));
            ++taken;
            return true;
        });
        HoldPoolThreads();
    }
    ~PoolThatStartsNothing()
    {
        ClaimedPoolWork::SetStarterForTesting({});
        LetPoolThreadsGo();
        StartKept();
    }

    PoolThatStartsNothing(const PoolThatStartsNothing&) = delete;
    PoolThatStartsNothing& operator=(const PoolThatStartsNothing&) = delete;

    // How many pieces the pool has taken.
    int Taken() const
    {
        const std::lock_guard lock(mutex);
        return taken;
    }

    // Starts every piece kept so far, each on a thread of its own, and waits until they return.
    void StartKept()
    {
        std::vector<std::function<void()>> pieces;
        {
            const std::lock_guard lock(mutex);
            pieces.swap(kept);
        }
        std::vector<std::thread> threads;
        for (auto& piece : pieces)
            threads.emplace_back(std::move(piece));
        for (std::thread& thread : threads)
            thread.join();
    }

    // Runs call on a thread of its own; true when it returned within the wait limit. When it did
    // not, the pool's threads are let go and the kept pieces started, again and again until it
    // returns, so that the test fails rather than hangs.
    bool EndsWithinLimit(const std::function<void()>& call)
    {
        auto running = std::async(std::launch::async, call);
        if (running.wait_for(std::chrono::milliseconds(WaitLimitMilliseconds)) == std::future_status::ready) {
            running.get();
            return true;
        }
        LetPoolThreadsGo();
        while (running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            StartKept();
        running.get();
        return false;
    }

    // Lets the pool's threads go, so that what waits in Qt's queue starts.
    void LetPoolThreadsGo()
    {
        if (holding) {
            holding->release.release(held);
            holding.reset();
        }
    }

private:
    // What the held threads share with the holder; each holds it until it has left.
    struct Holding
    {
        QSemaphore arrived;
        QSemaphore release;
    };

    // Occupies one thread of the pool until let go.
    class HeldThread : public QRunnable
    {
    public:
        explicit HeldThread(std::shared_ptr<Holding> holding)
            : holding(std::move(holding))
        {
        }
        void run() override
        {
            TakeOverOnPool(*this);
            holding->arrived.release();
            holding->release.acquire();
        }

    private:
        std::shared_ptr<Holding> holding;
    };

    void HoldPoolThreads()
    {
        QThreadPool& pool = *QThreadPool::globalInstance();
        holding = std::make_shared<Holding>();
        held = pool.maxThreadCount();
        for (int i = 0; i < held; ++i) {
            auto thread = std::make_unique<HeldThread>(holding);
            HandOffToPool(*thread);
            pool.start(thread.release());
        }
        if (!holding->arrived.tryAcquire(held, WaitLimitMilliseconds))
            ADD_FAILURE() << "the thread pool's threads could not all be held";
    }

    mutable std::mutex mutex;
    std::vector<std::function<void()>> kept;
    int taken = 0;
    std::shared_ptr<Holding> holding;
    int held = 0;
};

} // namespace velarix::test
