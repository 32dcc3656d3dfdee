#include "core/support/RowBands.h"
#include "core/host/HostPixelCopy.h"
#include "core/support/WorkerPool.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/PoolThatStartsNothing.h"
#include "tests/support/Waiting.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using velarix::test::ArmedAllocationFailed;
using velarix::test::FailNthAllocationOnThisThread;

struct BandCase
{
    int top;
    int bottom;
    size_t rowBytes;
    bool oneCall; // the rows are too few to share out
};

// The bands that ForEachRowBand called work on, in the order of their tops.
std::vector<std::pair<int, int>> BandsOf(const BandCase& rows)
{
    std::mutex guard;
    std::vector<std::pair<int, int>> bands;
    ForEachRowBand(rows.top, rows.bottom, rows.rowBytes, [&](int top, int bottom) {
        const std::lock_guard<std::mutex> lock(guard);
        bands.emplace_back(top, bottom);
    });
    std::sort(bands.begin(), bands.end());
    return bands;
}

// Rows of 4096 bytes make bands of 256 rows; four bands' worth are shared out, fewer are not.
TEST(ForEachRowBand, CoversEveryRowOnceInBandsOfAboutAMegabyte)
{
    const BandCase cases[] = {
        {3, 3 + 4 * 256 - 1, 4096, true},
        {3, 3 + 4 * 256, 4096, false},
        {-500, 4000, 4096, false},
        {0, 10, 100, true},
        {0, 1000, 0, true},
        {7, 11, size_t(3) << 20, false},
    };
    for (const BandCase& rows : cases) {
        SCOPED_TRACE(testing::Message() << rows.top << ".." << rows.bottom << " x " << rows.rowBytes);
        const auto bands = BandsOf(rows);
        ASSERT_FALSE(bands.empty());
        if (rows.oneCall) {
            EXPECT_EQ(bands, (std::vector<std::pair<int, int>> {{rows.top, rows.bottom}}));
            continue;
        }
        const int bandRows = rows.rowBytes > (size_t(1) << 20) ? 1 : 256;
        int next = rows.top;
        for (const auto& [top, bottom] : bands) {
            EXPECT_EQ(top, next);
            EXPECT_GT(bottom, top);
            EXPECT_LE(bottom - top, bandRows);
            next = bottom;
        }
        EXPECT_EQ(next, rows.bottom);
        EXPECT_GE(bands.size(), 4u);
    }
}

TEST(ForEachRowBand, NoRowsNoCall)
{
    EXPECT_TRUE(BandsOf({5, 5, 4096, true}).empty());
    EXPECT_TRUE(BandsOf({5, 2, 4096, true}).empty());
}

// Rows of a megabyte are bands of one row: 64 bands, shared among the pool's threads and this one.
constexpr int ManyBands = 64;
constexpr size_t MegabyteRow = size_t(1) << 20;

// Band work that counts its calls under way, allocates scratch memory on the thread it runs on and
// takes a little while, so that helpers are still at work when the calling thread fails.
class WatchedWork
{
public:
    void operator()(int top, int bottom)
    {
        const Call call(running);
        std::vector<int> scratch(size_t(bottom - top) * 64, top);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        sum += scratch.back();
    }
    int Running() const { return running; }

private:
    // Counts itself as running while it lives.
    class Call
    {
    public:
        explicit Call(std::atomic<int>& running)
            : running(running)
        {
            ++running;
        }
        ~Call() { --running; }

    private:
        std::atomic<int>& running;
    };

    std::atomic<int> running {0};
    std::atomic<int> sum {0};
};

// Whichever allocation of the calling thread fails (one that starts a helper, or one of the work
// on its own bands), the function ends with std::bad_alloc, and only once no helper works any more.
TEST(ForEachRowBand, AFailedAllocationOfTheCallingThreadLeavesOnceTheHelpersLetGo)
{
    if (!velarix::test::AllocationFailuresCanBeArmed())
        GTEST_SKIP() << "allocations cannot be made to fail in this build";
    velarix::test::MakeEveryPoolThread();
    int failures = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        WatchedWork work;
        bool threw = false;
        FailNthAllocationOnThisThread(n);
        try {
            ForEachRowBand(0, ManyBands, MegabyteRow, [&](int top, int bottom) { work(top, bottom); });
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        const bool failed = ArmedAllocationFailed();
        FailNthAllocationOnThisThread(0);
        EXPECT_EQ(work.Running(), 0);
        EXPECT_EQ(threw, failed);
        if (!failed)
            break;
        ++failures;
    }
    EXPECT_GT(failures, 0);
}

// Waits until flag is set, at most the wait limit; runs no events, as the pool's threads wait with
// it too.
bool WaitFor(const std::atomic<bool>& flag)
{
    const QDeadlineTimer deadline(velarix::test::WaitLimitMilliseconds);
    while (!flag && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

// An exception of the work on a band of a helper or of the calling thread leaves on the calling
// thread, the first one raised, once no helper works any more.
TEST(ForEachRowBand, AnExceptionOfTheWorkLeavesOnTheCallingThreadOnceTheHelpersLetGo)
{
    struct Case
    {
        const char* name;
        bool onAHelper;   // else on the calling thread
        bool outOfMemory; // std::bad_alloc, else std::runtime_error
    };
    const Case cases[] = {
        {"out of memory on a helper's band", true, true},
        {"another failure on a helper's band", true, false},
        {"out of memory on a band of the calling thread", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helpers of the case before that this call dropped may still hold the pool's threads
        // for a moment; a case on a helper's band needs a helper, so each case starts on an idle
        // pool.
        ASSERT_TRUE(WorkerPool::Global().WaitUntilIdleForTesting(
            std::chrono::milliseconds(velarix::test::WaitLimitMilliseconds)));
        const std::thread::id caller = std::this_thread::get_id();
        WatchedWork work;
        std::atomic<bool> raised {false};
        std::string outcome = "returned";
        try {
            ForEachRowBand(0, ManyBands, MegabyteRow, [&](int top, int bottom) {
                work(top, bottom);
                // The other threads wait for the failure, so that it comes however busy the
                // machine is; the raising thread raises on its first band.
                if (c.onAHelper != (std::this_thread::get_id() != caller)) {
                    EXPECT_TRUE(WaitFor(raised));
                    return;
                }
                if (raised.exchange(true))
                    return;
                if (c.outOfMemory)
                    throw std::bad_alloc();
                throw std::runtime_error("band failed");
            });
        } catch (const std::bad_alloc&) {
            outcome = "out of memory";
        } catch (const std::runtime_error& failure) {
            outcome = failure.what();
        }
        EXPECT_EQ(outcome, c.outOfMemory ? "out of memory" : "band failed");
        EXPECT_EQ(work.Running(), 0);
    }
}

// When the bands fail on every thread at once, one of their exceptions leaves, once all let go.
TEST(ForEachRowBand, OfFailuresOnEveryThreadOneLeaves)
{
    WatchedWork work;
    std::atomic<int> raised {0};
    int left = 0;
    try {
        ForEachRowBand(0, ManyBands, MegabyteRow, [&](int top, int bottom) {
            work(top, bottom);
            throw ++raised;
        });
    } catch (const int number) {
        left = number;
    }
    EXPECT_GE(left, 1);
    EXPECT_LE(left, raised);
    EXPECT_EQ(work.Running(), 0);
}

// The pool may take a helper and never start it: the calling thread then takes every band itself
// and waits for no helper, and a helper that starts after the call has ended finds nothing to do.
TEST(ForEachRowBand, ThePoolStartingNoHelperLeavesEveryBandToTheCallingThread)
{
    velarix::test::PoolThatStartsNothing pool;
    std::mutex guard;
    std::vector<std::pair<int, int>> bands;
    const std::function<void(int, int)> work = [&](int top, int bottom) {
        const std::lock_guard<std::mutex> lock(guard);
        bands.emplace_back(top, bottom);
    };
    ASSERT_TRUE(pool.EndsWithinLimit([&] { ForEachRowBand(0, ManyBands, MegabyteRow, work); }));
    EXPECT_GT(pool.Taken(), 0);
    pool.StartKept();

    std::vector<std::pair<int, int>> everyRowOnce;
    for (int row = 0; row < ManyBands; ++row)
        everyRowOnce.emplace_back(row, row + 1);
    std::sort(bands.begin(), bands.end());
    EXPECT_EQ(bands, everyRowOnce);
}

// A copy large enough to go in bands on several threads copies exactly the overlap.
TEST(CopyOverlappingPixels, LargeCopyInBandsTakesExactlyTheOverlap)
{
    const auto source = NewBuffer(2, 3, PixelRect(0, 0, 700, 1500));
    const auto destination = NewBuffer(2, 3, PixelRect(50, -20, 650, 1600));
    FillSamples(*destination, 7);
    for (int y = 0; y < 1500; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(PixelAddress(*source, 0, y));
        for (int i = 0; i < 700 * 3; ++i)
            row[i] = uint16_t(y * 31 + i);
    }

    CopyOverlappingPixels(*destination, *source);

    for (int y = -20; y < 1600; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(PixelAddress(*destination, 50, y));
        for (int i = 0; i < 600 * 3; ++i) {
            const bool inside = y >= 0 && y < 1500;
            const uint16_t expected = inside ? uint16_t(y * 31 + 150 + i) : 7;
            if (row[i] != expected) {
                ADD_FAILURE() << "row " << y << " sample " << i << ": " << row[i] << " instead of " << expected;
                return;
            }
        }
    }
}

} // namespace
