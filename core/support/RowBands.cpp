#include "core/support/RowBands.h"

#include "core/support/ThreadHandOff.h"

#include <QRunnable>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>

namespace {

constexpr size_t BandBytes = size_t(1) << 20;
// Rows of fewer bands than this are not worth handing to other threads.
constexpr int LeastBands = 4;

// The bands of one call, taken in turn by this thread and the helpers it could start, each of which
// runs the queue itself. The first exception raised on any of them stops the handing out of bands
// and is thrown again on this thread once every helper has let go of the queue, which happens
// before the call returns or throws whatever went wrong.
class BandQueue : public QRunnable
{
public:
    BandQueue(int top, int bottom, int bandRows, const std::function<void(int, int)>& work)
        : top(top)
        , bottom(bottom)
        , bandRows(bandRows)
        , bands((int64_t(bottom) - top + bandRows - 1) / bandRows)
        , work(work)
    {
        // The queue lives on the calling thread's stack; no helper may delete it.
        setAutoDelete(false);
    }

    void Run()
    {
        try {
            StartHelpers();
            WorkOff();
        } catch (...) {
            Fail(std::current_exception());
        }
        std::unique_lock<std::mutex> lock(guard);
        helpersDone.wait(lock, [this] { return helpers == 0; });
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void run() override
    {
        TakeOverOnPool(*this);
        try {
            WorkOff();
        } catch (...) {
            Fail(std::current_exception());
        }
        const std::lock_guard<std::mutex> lock(guard);
        if (--helpers == 0)
            helpersDone.notify_all();
    }

    void WorkOff()
    {
        for (int64_t band = next++; band < bands; band = next++) {
            const int first = static_cast<int>(top + band * bandRows);
            work(first, static_cast<int>(std::min<int64_t>(bottom, int64_t(first) + bandRows)));
        }
    }

    // Starts helpers on the pool's free threads, at most one a band beyond the first.
    void StartHelpers()
    {
        for (int64_t h = 1; h < bands; ++h) {
            {
                const std::lock_guard<std::mutex> lock(guard);
                ++helpers;
            }
            bool started = false;
            try {
                HandOffToPool(*this);
                started = QThreadPool::globalInstance()->tryStart(this);
            } catch (...) {
                Unstarted();
                throw;
            }
            if (!started) {
                Unstarted();
                break;
            }
        }
    }

    void Unstarted()
    {
        const std::lock_guard<std::mutex> lock(guard);
        --helpers;
    }

    // Keeps the first failure and hands out no more bands.
    void Fail(std::exception_ptr raised)
    {
        next = bands;
        const std::lock_guard<std::mutex> lock(guard);
        if (!failure)
            failure = raised;
    }

    const int top;
    const int bottom;
    const int bandRows;
    const int64_t bands;
    const std::function<void(int, int)>& work;
    std::atomic<int64_t> next {0};
    std::mutex guard;
    std::condition_variable helpersDone;
    int helpers = 0;
    std::exception_ptr failure;
};

} // namespace

void ForEachRowBand(int top, int bottom, size_t rowBytes, const std::function<void(int, int)>& work)
{
    if (bottom <= top)
        return;
    const int bandRows = static_cast<int>(std::clamp<size_t>(BandBytes / std::max<size_t>(rowBytes, 1), 1, 1 << 20));
    const int64_t rows = int64_t(bottom) - top;
    if (rows < int64_t(LeastBands) * bandRows) {
        work(top, bottom);
        return;
    }
    BandQueue(top, bottom, bandRows, work).Run();
}
