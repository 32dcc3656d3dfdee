#pragma once

#include "core/support/ClaimedPoolWork.h"
#include "tests/support/Waiting.h"

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace velarix::test {

// While it lives, the pool takes every piece of work handed to it and starts none, as a pool does
// whose threads are all stuck. It keeps them, to start them late.
class PoolThatStartsNothing
{
public:
    PoolThatStartsNothing()
    {
        ClaimedPoolWork::SetStarterForTesting([this](std::function<void()> piece, WorkerPool::Start) {
            const std::lock_guard lock(mutex);
            kept.push_back(std::move(piece));
            ++taken;
            return true;
        });
    }
    ~PoolThatStartsNothing()
    {
        ClaimedPoolWork::SetStarterForTesting({});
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
    // not, the kept pieces are started, again and again until it returns, so that the test fails
    // rather than hangs.
    bool EndsWithinLimit(const std::function<void()>& call)
    {
        auto running = std::async(std::launch::async, call);
        if (running.wait_for(std::chrono::milliseconds(WaitLimitMilliseconds)) == std::future_status::ready) {
            running.get();
            return true;
        }
        while (running.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            StartKept();
        running.get();
        return false;
    }

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> kept;
    int taken = 0;
};

} // namespace velarix::test
