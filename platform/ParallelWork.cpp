#include "platform/ParallelWork.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {
// Runs body on count threads; the first exception is kept and thrown again after all joined.
void RunThreads(int count, const std::function<void()>& body)
{
    std::mutex mutex;
    std::exception_ptr error;
    auto guarded = [&] {
        try {
            body();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!error)
                error = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        threads.emplace_back(guarded);
    for (std::thread& thread : threads)
        thread.join();
    if (error)
        std::rethrow_exception(error);
}
} // namespace

int WorkerCount()
{
    return std::max(1, QThread::idealThreadCount());
}

void RunOnWorkers(uint32_t items, const std::function<void()>& work)
{
    const int count = int(std::min<uint32_t>(items, uint32_t(WorkerCount())));
    if (count <= 1)
        work();
    else
        RunThreads(count, work);
}

void ProduceInOrder(uint32_t count, const std::function<std::vector<unsigned char>(uint32_t)>& produce,
                    const std::function<void(uint32_t, std::vector<unsigned char>&)>& consume)
{
    const uint32_t window = uint32_t(WorkerCount()) * 3;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<std::vector<unsigned char>>> done(count);
    uint32_t next = 0;
    uint32_t consumed = 0;
    bool stopped = false;

    auto stop = [&] {
        const std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
        changed.notify_all();
    };
    auto worker = [&] {
        for (;;) {
            uint32_t item = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stopped || next >= count || next < consumed + window; });
                if (stopped || next >= count)
                    return;
                item = next++;
            }
            try {
                std::vector<unsigned char> result = produce(item);
                const std::lock_guard<std::mutex> lock(mutex);
                done[item] = std::move(result);
                changed.notify_all();
            } catch (...) {
                stop();
                throw;
            }
        }
    };
    auto consumer = [&] {
        for (uint32_t item = 0; item < count; ++item) {
            std::vector<unsigned char> result;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stopped || done[item].has_value(); });
                if (stopped)
                    return;
                result = std::move(*done[item]);
                done[item].reset();
                consumed = item + 1;
                changed.notify_all();
            }
            try {
                consume(item, result);
            } catch (...) {
                stop();
                throw;
            }
        }
    };

    std::exception_ptr producerError;
    std::thread producers([&] {
        try {
            RunOnWorkers(count, worker);
        } catch (...) {
            producerError = std::current_exception();
        }
    });
    try {
        consumer();
    } catch (...) {
        producers.join();
        throw;
    }
    producers.join();
    if (producerError)
        std::rethrow_exception(producerError);
}
