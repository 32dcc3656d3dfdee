#include "platform/ParallelWork.h"

#include "core/support/ProcessorCount.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace {

std::mutex starterMutex;
ThreadStarter starterForTesting;

std::jthread StartThread(const std::function<void()>& body)
{
    {
        const std::lock_guard lock(starterMutex);
        if (starterForTesting)
            return starterForTesting(body);
    }
    return std::jthread(body);
}

// Starts body on up to count threads and answers those that started, which are joined when the
// answer goes. The first thread that cannot be made ends the starting: the threads that did start,
// and the caller, share the work instead.
std::vector<std::jthread> StartThreads(int count, const std::function<void()>& body)
{
    std::vector<std::jthread> threads;
    try {
        threads.reserve(size_t(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            threads.push_back(StartThread(body));
    } catch (...) {
        // No thread or no memory for one more: nothing of it started.
    }
    return threads;
}

} // namespace

void RunOnWorkers(uint32_t items, const std::function<void()>& work)
{
    const int count = int(std::min<uint32_t>(items, uint32_t(ProcessorCount())));
    std::mutex mutex;
    std::exception_ptr error; // the first failure
    const std::function<void()> guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard lock(mutex);
            if (!error)
                error = std::current_exception();
        }
    };
    {
        const std::vector<std::jthread> threads = StartThreads(count - 1, guarded);
        guarded();
    }
    if (error)
        std::rethrow_exception(error);
}

void ProduceInOrder(uint32_t count, const std::function<std::vector<unsigned char>(uint32_t)>& produce,
                    const std::function<void(uint32_t, std::vector<unsigned char>&)>& consume)
{
    const uint32_t workers = std::min<uint32_t>(count, uint32_t(ProcessorCount()));
    const uint32_t window = uint32_t(ProcessorCount()) * 3;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::vector<unsigned char>>> done(count);
    uint32_t next = 0;     // items before it are claimed
    uint32_t consumed = 0; // items before it are taken by the consumer
    bool stopped = false;
    std::exception_ptr error; // the first failure

    // Ends the run, with the failure that ended it, if any: every worker leaves at its next look.
    auto stop = [&](std::exception_ptr failure) {
        const std::lock_guard lock(mutex);
        if (!error)
            error = std::move(failure);
        stopped = true;
        changed.notify_all();
    };
    const std::function<void()> worker = [&] {
        for (;;) {
            uint32_t item = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopped || next >= count || next < consumed + window; });
                if (stopped || next >= count)
                    return;
                item = next++;
            }
            try {
                std::vector<unsigned char> result = produce(item);
                const std::lock_guard lock(mutex);
                done[item] = std::move(result);
                changed.notify_all();
            } catch (...) {
                stop(std::current_exception());
                return;
            }
        }
    };

    {
        const std::vector<std::jthread> threads = StartThreads(int(workers), worker);
        try {
            for (uint32_t item = 0; item < count; ++item) {
                bool unclaimed = false;
                std::vector<unsigned char> result;
                {
                    // The item is made, or a worker is making it, or no worker has begun it.
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stopped || done[item].has_value() || next == item; });
                    if (stopped)
                        break;
                    unclaimed = !done[item].has_value();
                    if (unclaimed) {
                        next = item + 1;
                    } else {
                        result = std::move(*done[item]);
                        done[item].reset();
                    }
                    consumed = item + 1;
                    changed.notify_all();
                }
                if (unclaimed)
                    result = produce(item);
                consume(item, result);
            }
        } catch (...) {
            stop(std::current_exception());
        }
        stop(nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

void SetThreadStarterForTesting(ThreadStarter starter)
{
    const std::lock_guard lock(starterMutex);
    starterForTesting = std::move(starter);
}
