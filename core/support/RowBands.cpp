#include "core/support/RowBands.h"

#include "core/support/ClaimedPoolWork.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>

namespace {

constexpr size_t BandBytes = size_t(1) << 20;
// Rows of fewer bands than this are not worth handing to other threads.
constexpr int LeastBands = 4;

// The bands of one call, taken in turn by this thread and the helpers it could hand to the pool,
// each of which runs the queue itself. The pool may take a helper and never start it, so this
// thread works the queue off alone if need be and waits only for helpers that began; one that
// begins later finds its claim taken and leaves. The first exception raised on any of them stops
// the handing out of bands and is thrown again on this thread once every helper has let go of the
// queue, which happens before the call returns or throws whatever went wrong.
class BandQueue
{
public:
    BandQueue(int top, int bottom, int bandRows, const std::function<void(int, int)>& work)
        : top(top)
        , bottom(bottom)
        , bandRows(bandRows)
        , bands((int64_t(bottom) - top + bandRows - 1) / bandRows)
        , work(work)
    {
    }

    void Run()
    {
        try {
            StartHelpers();
            WorkOff();
        } catch (...) {
            Fail(std::current_exception());
        }
        helpers.DropUnclaimed();
        helpers.WaitForClaimed();
        if (failure)
            std::rethrow_exception(failure);
    }

private:
    void Help()
    {
        try {
            WorkOff();
        } catch (...) {
            Fail(std::current_exception());
        }
    }

    void WorkOff()
    {
        for (int64_t band = next++; band < bands; band = next++) {
            const int first = static_cast<int>(top + band * bandRows);
            work(first, static_cast<int>(std::min<int64_t>(bottom, int64_t(first) + bandRows)));
        }
    }

    // Hands helpers to the pool's free threads, at most one a band beyond the first.
    void StartHelpers()
    {
        for (int64_t h = 1; h < bands; ++h)
            if (!helpers.StartOnFreeThread([this] { Help(); }))
                break;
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
    std::exception_ptr failure;
    ClaimedPoolWork helpers; // last, so that the helpers have let go before the rest goes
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
