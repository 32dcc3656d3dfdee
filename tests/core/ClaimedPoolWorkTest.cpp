#include "core/support/ClaimedPoolWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::atomic<ClaimedPoolWork::Clock::rep> nowTicks = 0;

ClaimedPoolWork::Clock::time_point SetClock()
{
    return ClaimedPoolWork::Clock::time_point(ClaimedPoolWork::Clock::duration(nowTicks.load()));
}

void SetNow(std::chrono::milliseconds now)
{
    nowTicks = std::chrono::duration_cast<ClaimedPoolWork::Clock::duration>(now).count();
}

// A pool that keeps what it takes, to start it when the test says, or takes nothing at all; and the
// overdue rule on a clock the test sets. Both hold while it lives.
class TestPool
{
public:
    explicit TestPool(bool takes)
    {
        ClaimedPoolWork::SetStarterForTesting([this, takes](std::function<void()> piece, WorkerPool::Start) {
            if (takes)
                kept.push_back(std::move(piece));
            return takes;
        });
        ClaimedPoolWork::SetClockForTesting(SetClock);
    }
    ~TestPool()
    {
        ClaimedPoolWork::SetStarterForTesting({});
        ClaimedPoolWork::SetClockForTesting(nullptr);
    }

    TestPool(const TestPool&) = delete;
    TestPool& operator=(const TestPool&) = delete;

    std::vector<std::function<void()>> kept;
};

TEST(ClaimedPoolWork, EachPieceRunsOnceOnAPoolThreadOrOnTheOwnersThread)
{
    constexpr int count = 64;
    std::vector<std::atomic<int>> runs(count);
    {
        ClaimedPoolWork work;
        for (int i = 0; i < count; ++i)
            work.Queue([&runs, i] { ++runs[static_cast<size_t>(i)]; });
        while (work.RunUnclaimed()) {
        }
        work.WaitForClaimed();
    }
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(runs[static_cast<size_t>(i)], 1) << "piece " << i;
}

// The owner runs one piece that no thread started and drops another; it waits for the one that a
// pool thread began and for nothing else. Pieces started after that find themselves claimed.
TEST(ClaimedPoolWork, RunsOrDropsWhatNoThreadStartedAndWaitsOnlyForWhatBegan)
{
    TestPool pool(true);
    std::atomic<bool> began = false;
    std::atomic<bool> release = false;
    std::atomic<int> runs[3] = {0, 0, 0};
    std::thread starter;
    {
        ClaimedPoolWork work;
        work.Queue([&] {
            ++runs[0];
            began = true;
            while (!release)
                std::this_thread::yield();
        });
        work.Queue([&] { ++runs[1]; });
        work.Queue([&] { ++runs[2]; });
        ASSERT_EQ(pool.kept.size(), 3u);
        starter = std::thread(pool.kept[0]);
        while (!began)
            std::this_thread::yield();

        EXPECT_TRUE(work.RunUnclaimed());
        EXPECT_EQ(runs[1], 1);
        EXPECT_EQ(work.DropUnclaimed(), 1);
        EXPECT_FALSE(work.RunUnclaimed());
        release = true;
        work.WaitForClaimed();
        EXPECT_EQ(runs[0], 1);
    }
    starter.join();
    for (size_t i = 0; i < 3; ++i)
        pool.kept[i]();
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(runs[2], 0);
}

// Pieces are overdue once the pool has neither been given nor started one of the group's for the
// bound, counted at the earliest from the first check; a piece that the pool did not take is
// overdue at once, and one not taken for a free thread is not kept.
TEST(ClaimedPoolWork, TheOverdueRuleFollowsThePoolsActivityOnTheSetClock)
{
    int ran = 0;
    const auto piece = [&ran] { ++ran; };
    {
        TestPool pool(true);
        ClaimedPoolWork work;
        SetNow(1000ms);
        work.Queue(piece);
        work.Queue(piece);
        SetNow(1100ms);
        EXPECT_EQ(work.UntilOverdue(), ClaimedPoolWork::OverdueBound);
        SetNow(1349ms);
        EXPECT_EQ(work.UntilOverdue(), 1ms);
        EXPECT_FALSE(work.RunOverdue());
        SetNow(1350ms);
        EXPECT_TRUE(work.RunOverdue());
        EXPECT_EQ(ran, 1);

        SetNow(1360ms);
        pool.kept[1](); // a pool thread starts the second piece
        EXPECT_EQ(ran, 2);
        SetNow(1400ms);
        work.Queue(piece);
        SetNow(1500ms);
        EXPECT_EQ(work.UntilOverdue(), 150ms);
        EXPECT_FALSE(work.RunOverdue());
        SetNow(1650ms);
        EXPECT_TRUE(work.RunOverdue());
        EXPECT_EQ(ran, 3);
        EXPECT_FALSE(work.RunOverdue());
    }
    {
        TestPool pool(false);
        ClaimedPoolWork work;
        SetNow(2000ms);
        EXPECT_FALSE(work.StartOnFreeThread(piece));
        EXPECT_FALSE(work.RunUnclaimed());
        work.Queue(piece);
        work.Queue(piece);
        EXPECT_EQ(work.UntilOverdue(), ClaimedPoolWork::Clock::duration::zero());
        EXPECT_TRUE(work.RunOverdue());
        EXPECT_TRUE(work.RunOverdue());
        EXPECT_FALSE(work.RunOverdue());
        EXPECT_EQ(ran, 5);
    }
}

} // namespace
