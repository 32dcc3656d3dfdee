/*
 * Tests ImagePyramid, which keeps a source image and, after Build, makes successively halved
 * levels in the background, emitting PyramidCompleted once all are ready. Each level is compared
 * with a Triangle resample of the level above it. LevelFor picks a level for a requested size and
 * falls back to the source while nothing smaller is ready. Cancel empties the pyramid, and a
 * cancelled or failed run never signals. Further tests cover a pool that starts no job, repeated
 * builds and cancels, and destruction in the middle of a build.
 */
#include "core/resample/ImagePyramid.h"
#include "tests/core/ResampleFixtures.h"
#include "tests/support/PoolThatStartsNothing.h"
#include "tests/support/Waiting.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Level = ImagePyramid::Level;

Level Source(int width, int height)
{
    // A fixed pattern per x, y and sample, so resampled levels differ and compare exactly.
    return MakeImage<unsigned char>(PixelRect(0, 0, width, height), 3,
                                    [](int x, int y, int s) { return (x * 13 + y * 7 + s * 101) % 256; });
}

// Runs events until the pyramid has completed count times in all. A build whose levels end before
// it returns completes before any wait begins, so the spy's count is watched, not its next signal.
bool WaitForCompletions(const QSignalSpy& spy, int count)
{
    // The result is true only if the count reached the target before the wait limit.
    return velarix::test::WaitUntil([&] { return spy.count() >= count; });
}

TEST(ImagePyramid, LevelCountsFollowTheShorterSide)
{
    // One level below 64, one more each time the shorter side doubles: 2000 lies between 1024 and
    // 2047, so it gets 6 levels.
    const std::vector<std::pair<int, int>> cases = {{1, 1},   {63, 1},  {64, 2},  {100, 2},  {127, 2},
                                                    {128, 3}, {255, 3}, {256, 4}, {2000, 6}, {4000, 7}};
    for (const auto& [side, count] : cases)
        EXPECT_EQ(ImagePyramid::LevelCount(side), count) << side;
}

TEST(ImagePyramid, BuildsHalvedLevelsInTheBackground)
{
    ImagePyramid pyramid;
    QSignalSpy spy(&pyramid, &ImagePyramid::PyramidCompleted);
    // The shorter side of 2000 gives 6 levels.
    const Level source = Source(3000, 2000);
    ASSERT_EQ(pyramid.Build(source), QMResult::Done);
    EXPECT_EQ(pyramid.ReadyLevels(), 1);
    // Only the source is ready: every request gets it.
    EXPECT_EQ(pyramid.LevelFor(PixelRect(0, 0, 400, 300)), source);

    ASSERT_TRUE(WaitForCompletions(spy, 1));
    // Each side is halved and rounded up, so 375 becomes 188 and 125 becomes 63.
    const std::vector<PixelRect> bounds = {PixelRect(0, 0, 3000, 2000), PixelRect(0, 0, 1500, 1000),
                                           PixelRect(0, 0, 750, 500),   PixelRect(0, 0, 375, 250),
                                           PixelRect(0, 0, 188, 125),   PixelRect(0, 0, 94, 63)};
    ASSERT_EQ(pyramid.LevelTotal(), 6);
    EXPECT_EQ(pyramid.ReadyLevels(), 6);
    EXPECT_EQ(pyramid.LevelAt(0), source);
    for (int i = 1; i < 6; ++i) {
        const Image<unsigned char>& level = *pyramid.LevelAt(i);
        const Image<unsigned char>& above = *pyramid.LevelAt(i - 1);
        ASSERT_EQ(level.Bounds(), bounds[i]);
        Image<unsigned char> expected(above.Layout(), bounds[i]);
        expected.Resample(above, above.Bounds(), bounds[i], ResampleKernel::Triangle);
        EXPECT_EQ(Samples(level), Samples(expected)) << "level " << i;
    }

    // A request gets the smallest level still at least its size: 400 x 300 skips 375 x 250 and
    // takes 750 x 500, while anything at or above the source size gets the source.
    EXPECT_EQ(pyramid.LevelFor(PixelRect(0, 0, 400, 300)), pyramid.LevelAt(2));
    EXPECT_EQ(pyramid.LevelFor(PixelRect(0, 0, 3000, 2000)), source);
    EXPECT_EQ(pyramid.LevelFor(PixelRect(0, 0, 4000, 3000)), source);
    EXPECT_EQ(pyramid.LevelFor(PixelRect(0, 0, 40, 30)), pyramid.LevelAt(5));

    // Running more events after completion must not emit a second signal.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 1);
    pyramid.Cancel();
    EXPECT_EQ(pyramid.ReadyLevels(), 0);
    EXPECT_EQ(pyramid.LevelTotal(), 0);
    EXPECT_EQ(pyramid.LevelFor(PixelRect(0, 0, 400, 300)), nullptr);
}

// The thread that owns the pyramid runs the jobs that no pool thread starts: the pyramid completes
// with the same levels, and one destroyed while its jobs wait leaves them.
TEST(ImagePyramid, BuildsAndIsDestroyedWhenThePoolStartsNoJob)
{
    const Level source = Source(300, 200);
    auto pyramid = std::make_unique<ImagePyramid>();
    QSignalSpy spy(pyramid.get(), &ImagePyramid::PyramidCompleted);
    velarix::test::PoolThatStartsNothing pool;
    ASSERT_EQ(pyramid->Build(source), QMResult::Done);
    ASSERT_TRUE(WaitForCompletions(spy, 1));
    // Jobs were handed to the pool even though the levels came out complete.
    EXPECT_GT(pool.Taken(), 0);
    ASSERT_EQ(pyramid->ReadyLevels(), 3);
    for (int i = 1; i < 3; ++i) {
        const Image<unsigned char>& level = *pyramid->LevelAt(i);
        const Image<unsigned char>& above = *pyramid->LevelAt(i - 1);
        Image<unsigned char> expected(above.Layout(), level.Bounds());
        expected.Resample(above, above.Bounds(), level.Bounds(), ResampleKernel::Triangle);
        EXPECT_EQ(Samples(level), Samples(expected)) << "level " << i;
    }

    const int taken = pool.Taken();
    ASSERT_EQ(pyramid->Build(Source(3000, 2000)), QMResult::Done);
    EXPECT_GT(pool.Taken(), taken);
    // The second build's jobs still wait in the pool when the pyramid is destroyed; this must
    // return cleanly.
    pyramid.reset();
}

TEST(ImagePyramid, SmallSourcesCompleteInsideBuild)
{
    struct Case
    {
        int width, height;
        std::vector<PixelRect> bounds;
    };
    // 100 x 63 has a shorter side under 64, so one level; 101 x 77 halves, rounding up, to 51 x
    // 39.
    const std::vector<Case> cases = {{100, 63, {PixelRect(0, 0, 100, 63)}},
                                     {100, 100, {PixelRect(0, 0, 100, 100), PixelRect(0, 0, 50, 50)}},
                                     {101, 77, {PixelRect(0, 0, 101, 77), PixelRect(0, 0, 51, 39)}}};
    for (const Case& c : cases) {
        ImagePyramid pyramid;
        QSignalSpy spy(&pyramid, &ImagePyramid::PyramidCompleted);
        ASSERT_EQ(pyramid.Build(Source(c.width, c.height)), QMResult::Done);
        ASSERT_TRUE(WaitForCompletions(spy, 1));
        ASSERT_EQ(pyramid.LevelTotal(), static_cast<int>(c.bounds.size()));
        EXPECT_EQ(pyramid.ReadyLevels(), pyramid.LevelTotal());
        for (size_t i = 0; i < c.bounds.size(); ++i)
            EXPECT_EQ(pyramid.LevelAt(static_cast<int>(i))->Bounds(), c.bounds[i]);
        if (c.bounds.size() == 1) {
            EXPECT_EQ(spy.count(), 1) << "a one-level pyramid completes before Build returns";
        }
        pyramid.Cancel();
    }
}

TEST(ImagePyramid, CancelDuringALevelEmptiesWithoutSignal)
{
    ImagePyramid pyramid;
    QSignalSpy spy(&pyramid, &ImagePyramid::PyramidCompleted);
    ASSERT_EQ(pyramid.Build(Source(6000, 4000)), QMResult::Done);
    // Waits for at least the first halved level, so Cancel lands while later levels are still
    // being made.
    while (pyramid.ReadyLevels() < 2)
        QCoreApplication::processEvents();
    pyramid.Cancel();
    EXPECT_EQ(pyramid.ReadyLevels(), 0);
    EXPECT_EQ(pyramid.LevelTotal(), 0);
    // Notifications of the cancelled run that arrive later change nothing.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(pyramid.LevelTotal(), 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(ImagePyramid, RepeatedBuildAndCancelEndsWithOneGoodPyramid)
{
    ImagePyramid pyramid;
    QSignalSpy spy(&pyramid, &ImagePyramid::PyramidCompleted);
    const Level source = Source(1500, 1000);
    int completed = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(pyramid.Build(source), QMResult::Done);
        // Zero to four rounds of events, so each cancel arrives at a different stage of the build.
        for (int k = 0; k < i % 5; ++k)
            QCoreApplication::processEvents();
        // The test expects each run found complete here to have signalled, and no other run.
        if (pyramid.ReadyLevels() == pyramid.LevelTotal())
            ++completed;
        pyramid.Cancel();
        ASSERT_EQ(pyramid.LevelTotal(), 0);
    }
    EXPECT_EQ(spy.count(), completed);

    ASSERT_EQ(pyramid.Build(source), QMResult::Done);
    ASSERT_TRUE(WaitForCompletions(spy, completed + 1));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), completed + 1);
    // The shorter side of 1000 gives 5 levels.
    ASSERT_EQ(pyramid.LevelTotal(), 5);
    EXPECT_EQ(pyramid.ReadyLevels(), 5);
    const Image<unsigned char>& last = *pyramid.LevelAt(4);
    const Image<unsigned char>& above = *pyramid.LevelAt(3);
    Image<unsigned char> expected(above.Layout(), last.Bounds());
    expected.Resample(above, above.Bounds(), last.Bounds(), ResampleKernel::Triangle);
    EXPECT_EQ(Samples(last), Samples(expected));
    pyramid.Cancel();
}

TEST(ImagePyramid, AFailedLevelEmptiesWithoutSignal)
{
    // A source whose pixels hold a spare sample: the levels get the packed layout, the resize of
    // level 1 fails, and the pyramid falls back to nothing.
    const PixelRect bounds(0, 0, 300, 200);
    PixelLayout padded = PixelLayout::Make(0, 3, false);
    // Four samples per pixel with a three-color layout leaves one spare sample in each pixel.
    padded.samplesPerPixel = 4;
    auto source = std::make_shared<Image<unsigned char>>(padded, bounds);
    ImagePyramid pyramid;
    QSignalSpy spy(&pyramid, &ImagePyramid::PyramidCompleted);
    ASSERT_EQ(pyramid.Build(source), QMResult::Done);
    // The failed level empties the pyramid, bringing LevelTotal back to 0.
    while (pyramid.LevelTotal() != 0)
        QCoreApplication::processEvents();
    EXPECT_EQ(pyramid.ReadyLevels(), 0);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);

    // The failure does not carry over into the next build.
    ASSERT_EQ(pyramid.Build(Source(300, 200)), QMResult::Done);
    ASSERT_TRUE(WaitForCompletions(spy, 1));
    EXPECT_EQ(pyramid.ReadyLevels(), 3);
    pyramid.Cancel();
}

TEST(ImagePyramid, DestroyingWhileBuildingWaitsForTheJobs)
{
    for (int i = 0; i < 10; ++i) {
        auto pyramid = std::make_unique<ImagePyramid>();
        ASSERT_EQ(pyramid->Build(Source(3000, 2000)), QMResult::Done);
        // Varies how far the build has progressed before the pyramid is destroyed.
        for (int k = 0; k < i % 3; ++k)
            QCoreApplication::processEvents();
        pyramid.reset();
        // Runs events queued by the build after the pyramid is gone, which must not fail.
        QCoreApplication::processEvents();
    }
}

} // namespace
