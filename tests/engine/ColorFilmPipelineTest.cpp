// The Color Film pipeline, stage and task driven without a filter run: every answer of the host
// that a task reads comes from the context built here by hand.

#include "engine/pipelines/ColorFilmRenderPipeline.h"

#include "engine/filters/ColorFilm.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/StepFixture.h"
#include "tests/engine/TileImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);

TEST(ColorFilmPipeline, TileEdgeFollowsTheSpeedFactor)
{
    ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
    const PixelRect area(0, 0, 4000, 4000);
    const std::pair<int, int> cases[] = {{50, 2000}, {0, 1000}, {57, 2140}, {100, 3000}, {150, 3000}, {-20, 1000}};
    for (const auto& [factor, edge] : cases)
        EXPECT_EQ(pipeline.GetTiles(area, factor).front().Width(), edge) << factor;
}

// One Color Film task over a 6 x 2 RGB tile of odd samples, with the given host answers.
struct TaskRun
{
    TaskRun()
    {
        ColorFilm().FillNeutralSettings(&step.map);
        const PixelRect bounds(0, 0, 6, 2);
        step.SelectWhole(bounds);
        std::vector<unsigned char> samples;
        for (int i = 0; i < 36; ++i)
            samples.push_back(static_cast<unsigned char>(2 * ((i * 37) % 120) + 7));
        step.context.sourceTile = MakeTile<unsigned char>(Rgb, bounds, samples);
        step.context.imageBounds = PixelRect(0, 0, 300, 200);
    }

    std::vector<unsigned char> Run(int seedValue)
    {
        ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
        pipeline.SetSeedValueForTesting(seedValue);
        step.context.destinationTile = std::make_shared<Image<unsigned char>>(Rgb, step.context.sourceTile->Bounds());
        step.RunTasks(*pipeline.Stages().front(), 2);
        return TileSamples(*step.context.destinationTile);
    }

    StepFixture<unsigned char> step;
};

// With the RGB curve y = x / 2 at intensity 0, the source comes back unless the host applies the
// intensity itself; then every (odd) sample t becomes trunc(t / 2).
TEST(ColorFilmPipeline, TaskTakesTheHostsIntensityAnswerFromTheContext)
{
    for (const bool hostApplies : {false, true}) {
        SCOPED_TRACE(hostApplies ? "host applies the intensity" : "filter applies the intensity");
        TaskRun run;
        run.step.Set(KeyCErg, "RGBCurve: 2 0 0 0 0 0 0  1 0.5 ");
        run.step.Set(KeyIntn, 0);
        run.step.context.hostAppliesIntensity = hostApplies;
        std::vector<unsigned char> expected = TileSamples(*run.step.context.sourceTile);
        if (hostApplies)
            for (unsigned char& t : expected)
                t = static_cast<unsigned char>(t / 2);
        EXPECT_EQ(run.Run(7), expected);
    }
}

// The grain is seeded with the pipeline's seed value plus the context's image index.
TEST(ColorFilmPipeline, TaskSeedsTheGrainWithTheContextsImageIndex)
{
    const auto grained = [](int seedValue, int imageIndex) {
        TaskRun run;
        run.step.Set(KeyCGst, 80.0);
        run.step.Set(KeyCGau, false);
        run.step.Set(KeyCGsa, 1.5);
        run.step.context.imageIndex = imageIndex;
        return run.Run(seedValue);
    };
    const std::vector<unsigned char> reference = grained(7, 3);
    EXPECT_NE(reference, TaskRun().Run(7));
    EXPECT_EQ(grained(10, 0), reference);
    EXPECT_NE(grained(7, 0), reference);
}

// 3000 x 2000 image, CFbo 50, CFbr 50, automatic grain on 'fiF1' of relative size 1: blur radius
// 12.833334, so the margin is ceil(4 x 12.833334) + 2 = 54.
TEST(ColorFilmPipeline, RequiredSourceGrowsByTheMarginOfTheContextsImage)
{
    StepFixture<unsigned char> step;
    ColorFilm().FillNeutralSettings(&step.map);
    step.Set(KeyCFbo, 50);
    step.Set(KeyCFbr, 50.0);
    step.context.imageBounds = PixelRect(0, 0, 3000, 2000);
    ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
    PixelRect required;
    pipeline.Stages().front()->GetRequiredSourceRect(PixelRect(1000, 1000, 2000, 1500), PixelRect(), step.context, 0, 0,
                                                     required);
    EXPECT_EQ(required, PixelRect(946, 946, 2054, 1554));
}

} // namespace
