/*
 * Checks ImageResize, which splits a resample into one job per destination tile and runs them with
 * RunResize. The jobs are views into the caller's destination. Running all of them must give the
 * same pixels as one Image::Resample of the whole image, whether jobs go to a pool that starts
 * none or run without one. A job that fails makes the whole run fail.
 */
#include "core/resample/ImageResize.h"
#include "tests/core/ResampleFixtures.h"
#include "tests/support/PoolThatStartsNothing.h"

#include <gtest/gtest.h>

namespace {

template <typename T>
std::shared_ptr<Image<T>> Ramp(const PixelRect& bounds, int samples)
{
    // The modulus keeps values in 0..255 for 8 bits and 0..32768 for 16.
    const int modulus = sizeof(T) == 1 ? 256 : 32769;
    return MakeImage<T>(bounds, samples,
                        [=](int x, int y, int s) { return (x * 7919 + y * 104729 + s * 31) % modulus; });
}

TEST(ImageResize, JobsCoverTheDestinationInTileOrder)
{
    const PixelRect sourceRect(0, 0, 40, 30);
    const PixelRect destinationRect(0, 0, 1000, 1000);
    auto source = Ramp<unsigned char>(sourceRect, 3);
    auto destination = MakeFilledImage<unsigned char>(destinationRect, 3, 0);
    // The last argument, 5, also goes to SplitIntoTiles below, so jobs are compared one for one
    // with its tiles.
    const auto jobs =
        ImageResize::ResizeImage(destination, source, sourceRect, destinationRect, ResampleKernel::Cubic, 5);
    const std::vector<PixelRect> tiles = SplitIntoTiles(destinationRect, 5);
    ASSERT_EQ(jobs.size(), tiles.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        const auto& job = *jobs[i];
        // Each job writes through a tile-sized view that starts at the tile's corner in the big
        // destination and does not own its buffer. It keeps the full rectangles and the shared
        // source, so each tile resamples as part of the whole.
        EXPECT_EQ(job.destination->Bounds(), tiles[i]);
        EXPECT_EQ(job.destination->Data(), destination->Address(tiles[i].left, tiles[i].top));
        EXPECT_FALSE(job.destination->buffer.ownsData);
        EXPECT_EQ(job.source, source);
        EXPECT_EQ(job.sourceRect, sourceRect);
        EXPECT_EQ(job.destinationRect, destinationRect);
        EXPECT_EQ(job.kernel, ResampleKernel::Cubic);
    }
}

// Cutting the destination into tiles changes no pixel: the tiled runs, also with a pool that starts
// no job, equal one resample of the whole image, for every code, up and down, odd sizes included.
template <typename T>
void ExpectTiledRunsMatchWholeResample()
{
    struct Case
    {
        PixelRect source;
        PixelRect destination;
        int samples;
    };
    // A reduction, an enlargement and a wide strip reduced, with odd sizes and 3, 4 and 1 samples.
    const std::vector<Case> cases = {{PixelRect(0, 0, 101, 77), PixelRect(0, 0, 51, 39), 3},
                                     {PixelRect(0, 0, 33, 17), PixelRect(0, 0, 70, 45), 4},
                                     {PixelRect(0, 0, 250, 9), PixelRect(0, 0, 83, 5), 1}};
    for (const Case& c : cases) {
        auto source = Ramp<T>(c.source, c.samples);
        for (int code = 0; code <= 5; ++code) {
            auto whole = MakeFilledImage<T>(c.destination, c.samples, 0);
            whole->Resample(*source, c.source, c.destination, code);

            auto blocking = MakeFilledImage<T>(c.destination, c.samples, 0);
            EXPECT_EQ(
                ImageResize::RunResize(ImageResize::ResizeImage(blocking, source, c.source, c.destination, code, 7)),
                QMResult::Done);
            EXPECT_EQ(Samples(*blocking), Samples(*whole)) << "code " << code;

            // A pool that takes the jobs and starts none leaves them all to the calling thread.
            velarix::test::PoolThatStartsNothing pool;
            auto unstarted = MakeFilledImage<T>(c.destination, c.samples, 0);
            // Starting at Failed makes the check below fail if the lambda never reached its
            // assignment.
            QMResult result = QMResult::Failed;
            // ASSERT_TRUE stops the test if EndsWithinLimit returns false for the run.
            ASSERT_TRUE(pool.EndsWithinLimit([&] {
                result = ImageResize::RunResize(
                    ImageResize::ResizeImage(unstarted, source, c.source, c.destination, code, 7));
            }));
            EXPECT_EQ(result, QMResult::Done);
            EXPECT_EQ(Samples(*unstarted), Samples(*whole)) << "code " << code;
        }
    }
}

TEST(ImageResize, TiledRunsMatchWholeResample8Bit)
{
    ExpectTiledRunsMatchWholeResample<unsigned char>();
}

TEST(ImageResize, TiledRunsMatchWholeResample16Bit)
{
    ExpectTiledRunsMatchWholeResample<unsigned short>();
}

TEST(ImageResize, FailingJobsMakeTheRunFail)
{
    // Layouts whose pixels differ cannot be resampled: every job reports -1, and so does the run.
    const PixelRect rect(0, 0, 64, 64);
    auto source = MakeFilledImage<unsigned short>(rect, 3, 100);
    auto destination = MakeFilledImage<unsigned short>(rect, 1, 0);
    const auto jobs = ImageResize::ResizeImage(destination, source, rect, rect, ResampleKernel::Triangle, 4);
    // ScaleTile, called on a single job, reports the failure itself, before RunResize combines the
    // jobs.
    EXPECT_EQ(ImageResize::ScaleTile<unsigned short>()(jobs[0]), QMResult::Failed);
    EXPECT_EQ(ImageResize::RunResize(jobs), QMResult::Failed);

    // An unknown code resamples nothing and succeeds.
    const auto idle = ImageResize::ResizeImage(destination, source, rect, rect, 9, 4);
    // Code 9 resamples nothing, yet the run reports Done and the destination stays all 0.
    EXPECT_EQ(ImageResize::RunResize(idle), QMResult::Done);
    EXPECT_EQ(Samples(*destination), std::vector<int>(64 * 64, 0));
}

} // namespace
