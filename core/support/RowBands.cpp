#include "core/support/RowBands.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

constexpr size_t BandBytes = size_t(1) << 20;
// Rows of fewer bands than this are not worth handing to other threads.
constexpr int LeastBands = 4;

// The bands of one call, taken in turn by this thread and the helpers it could start; the call
// returns once every helper has let go of it.
class BandQueue
{
public:
    BandQueue(int top, int bottom, int bandRows, const std::function<void(int, int)>& work)
        : top(top)
        , bottom(bottom)
        , bandRows(bandRows)
        , work(work)
    {
    }

    void WorkOff()
    {
        for (int band = next++; top + int64_t(band) * bandRows < bottom; band = next++) {
            const int first = top + band * bandRows;
            work(first, std::min(bottom, first + bandRows));
        }
    }

    // Starts helpers on the pool's free threads, at most one a band beyond the first.
    void StartHelpers(int bands)
    {
        for (int h = 1; h < bands; ++h) {
            {
                const std::lock_guard<std::mutex> lock(guard);
                ++helpers;
            }
            if (!QThreadPool::globalInstance()->tryStart([this] { HelperRun(); })) {
                HelperDone();
                break;
            }
        }
    }

    void WaitForHelpers()
    {
        std::unique_lock<std::mutex> lock(guard);
        helpersDone.wait(lock, [this] { return helpers == 0; });
    }

private:
    void HelperRun()
    {
        WorkOff();
        HelperDone();
    }

    void HelperDone()
    {
        const std::lock_guard<std::mutex> lock(guard);
        if (--helpers == 0)
            helpersDone.notify_all();
    }

    const int top;
    const int bottom;
    const int bandRows;
    const std::function<void(int, int)>& work;
    std::atomic<int> next {0};
    std::mutex guard;
    std::condition_variable helpersDone;
    int helpers = 0;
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
    BandQueue queue(top, bottom, bandRows, work);
    queue.StartHelpers(static_cast<int>((rows + bandRows - 1) / bandRows));
    queue.WorkOff();
    queue.WaitForHelpers();
}
