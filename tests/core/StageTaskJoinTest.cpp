#include "core/render/StageTaskJoin.h"
#include "tests/support/PoolThatStartsNothing.h"
#include "tests/support/Waiting.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace {

TEST(StageTaskJoin, ReducesTheReportsOfTasksOnThePool)
{
    // One task of sixteen cancelled and one failed: the stage failed.
    StageTaskJoin join(16);
    for (int i = 0; i < 16; ++i)
        join.Start([&join, i] {
            join.TaskEnded(i == 3 ? QMResult::Cancelled : i == 9 ? QMResult::Failed : QMResult::Done);
        });
    join.WaitForAll();
    EXPECT_TRUE(join.AllEnded());
    EXPECT_EQ(join.Result().Code(), -1);
}

TEST(StageTaskJoin, GoesOnlyAfterTheLastReportOfATaskThatBegan)
{
    std::atomic<bool> began = false;
    std::atomic<bool> destroying = false;
    std::atomic<bool> reported = false;
    bool started = false;
    {
        StageTaskJoin join(1);
        join.Start([&] {
            began = true;
            while (!destroying)
                QThread::yieldCurrentThread();
            reported = true;
            join.TaskEnded(QMResult::Done);
        });
        started = velarix::test::WaitUntil([&] { return began.load(); });
        destroying = true;
    }
    ASSERT_TRUE(started);
    EXPECT_TRUE(reported);
}

// The pool may take a task and never start it: waiting for all runs it on the waiting thread, and a
// join that goes drops it; a task that starts after that finds nothing to do.
TEST(StageTaskJoin, NeverWaitsForATaskThatThePoolDoesNotStart)
{
    velarix::test::PoolThatStartsNothing pool;
    std::atomic<int> runs = 0;
    ASSERT_TRUE(pool.EndsWithinLimit([&] {
        StageTaskJoin join(3);
        for (int i = 0; i < 3; ++i)
            join.Start([&join, &runs, i] {
                ++runs;
                join.TaskEnded(i == 1 ? QMResult::Failed : QMResult::Done);
            });
        join.WaitForAll();
        EXPECT_EQ(join.Result().Code(), -1);
    }));
    EXPECT_EQ(runs, 3);

    ASSERT_TRUE(pool.EndsWithinLimit([&] {
        StageTaskJoin join(2);
        for (int i = 0; i < 2; ++i)
            join.Start([&join, &runs] {
                ++runs;
                join.TaskEnded(QMResult::Done);
            });
    }));
    pool.StartKept();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(pool.Taken(), 5);
}

ClaimedPoolWork::Clock::time_point StoppedClock()
{
    return ClaimedPoolWork::Clock::time_point(std::chrono::hours(1));
}

// A task that the pool does not take is overdue at once: the waiting thread runs it without
// waiting for the overdue bound, which a stopped clock never lets pass.
TEST(StageTaskJoin, RunsATaskThatThePoolDoesNotTakeAtOnce)
{
    ClaimedPoolWork::SetStarterForTesting([](std::function<void()>, WorkerPool::Start) { return false; });
    ClaimedPoolWork::SetClockForTesting(StoppedClock);
    int runs = 0;
    {
        StageTaskJoin join(2);
        for (int i = 0; i < 2; ++i)
            join.Start([&join, &runs] {
                ++runs;
                join.TaskEnded(QMResult::Done);
            });
        EXPECT_TRUE(join.RunOverdueTask());
        EXPECT_TRUE(join.RunOverdueTask());
        EXPECT_FALSE(join.RunOverdueTask());
        EXPECT_TRUE(join.AllEnded());
        EXPECT_EQ(join.Result().Code(), 0);
    }
    ClaimedPoolWork::SetStarterForTesting({});
    ClaimedPoolWork::SetClockForTesting(nullptr);
    EXPECT_EQ(runs, 2);
}

} // namespace
