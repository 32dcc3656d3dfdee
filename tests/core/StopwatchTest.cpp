/*
 * Tests Stopwatch's interval bookkeeping with a counter moved by hand, so every expected count is
 * exact. Stop adds the running interval and Start begins a new one without adding. Reset clears
 * the total and keeps running if the watch was running, and a second Stop adds nothing. The last
 * test uses the default clock against a real sleep.
 */
#include "core/support/Stopwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

// A counter of 1000 ticks a second, one tick a millisecond, moved by hand.
class StopwatchTest : public testing::Test
{
protected:
    std::int64_t now = 5000;
    // The lambda reads the fixture's now, so moving now moves the watch's clock.
    Stopwatch watch {[this] { return now; }, 1000};
};

TEST_F(StopwatchTest, StopAfterStopAccumulatesBothIntervals)
{
    watch.Start();
    now += 30;
    watch.Stop();
    now += 1000; // not counted while stopped
    watch.Start();
    now += 12;
    watch.Stop();
    // 30 + 12 = 42; the 1000 ticks while stopped are left out.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 42);
}

TEST_F(StopwatchTest, StartWhileRunningDiscardsTheFirstInterval)
{
    watch.Start();
    now += 30;
    watch.Start();
    now += 12;
    watch.Stop();
    // The second Start drops the 30 ticks, leaving 12.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 12);
}

TEST_F(StopwatchTest, ResetOnAStoppedWatchClearsWithoutStarting)
{
    watch.Start();
    now += 30;
    watch.Stop();
    watch.Reset();
    now += 50;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0);
    watch.Start();
    now += 8;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 8);
}

TEST_F(StopwatchTest, ResetOnARunningWatchStartsTheIntervalAnew)
{
    watch.Start();
    now += 30;
    watch.Reset();
    now += 7;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 7);
}

TEST_F(StopwatchTest, StopOnAStoppedWatchAddsNothing)
{
    watch.Start();
    now += 30;
    watch.Stop();
    now += 100;
    watch.Stop();
    EXPECT_EQ(watch.ElapsedMilliseconds(), 30);
}

TEST(SteadyStopwatchTest, MeasuresRealTimeInMilliseconds)
{
    Stopwatch watch;
    watch.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watch.Stop();
    EXPECT_GE(watch.ElapsedMilliseconds(), 20);
    // The wide upper bound tolerates a slow machine.
    EXPECT_LT(watch.ElapsedMilliseconds(), 20000);
}

} // namespace
