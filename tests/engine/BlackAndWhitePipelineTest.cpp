/*
 * Tests the single stage of the Black and White render pipeline. It checks how the tile edge
 * follows the speed preference, how the stage splits a destination tile among tasks and widens the
 * source it needs, and what neutral settings produce. It also checks that results do not depend on
 * tile size or task count, and that pixels outside the mask bounds keep the source. Render copies
 * each tile's required source region into a fresh StepFixture context and stitches the destination
 * tiles into one image. The last test fills such a context by hand for one whole-image tile.
 */
#include "engine/pipelines/BlackAndWhiteRenderPipeline.h"

#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"
#include "core/parameters/PreferenceKeys.h"
#include "engine/filters/BlackAndWhite.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/pipelines/BlackAndWhiteMainRenderStageTask.h"
#include "tests/engine/StepFixture.h"
#include "tests/engine/TileImages.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Three-colour layouts without and with an alpha sample, shared by every test here.
const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);

// Settings the filter itself reports as neutral; ActiveMap layers the step settings over these.
ParameterMap NeutralMap()
{
    ParameterMap map;
    BlackAndWhite().FillNeutralSettings(&map);
    return map;
}

// Every step of the filter switched on; without focus also without push, which blurs.
ParameterMap ActiveMap(bool focus)
{
    ParameterMap map = NeutralMap();
    Insert(map, BlackAndWhiteSteps);
    if (focus)
        Insert(map, FocusSteps);
    return map;
}

// Fills a tile with deterministic samples that differ between neighbouring pixels and channels,
// wrapped into [0, fullScale] by the final modulo. For example, with fullScale 255, x 2, y 3 and k
// 1 the sum is 74 + 159 + 91 + 6 = 330, stored as 330 % 256 = 74.
template <typename T>
std::shared_ptr<Image<T>> Pattern(const PixelLayout& layout, int width, int height, int fullScale)
{
    std::vector<T> samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < layout.samplesPerPixel; ++k)
                samples.push_back(static_cast<T>((x * 37 + y * 53 + k * 91 + (x * y) % 17) % (fullScale + 1)));
    // Samples are pushed row by row and pixel by pixel, the order MakeTile takes them in.
    return MakeTile<T>(layout, PixelRect(0, 0, width, height), samples);
}

// Renders image tile by tile through the pipeline's stage as the final driver does.
template <typename T>
std::vector<T> Render(const BlackAndWhiteRenderPipeline<T>& pipeline, const Image<T>& image, const ParameterMap& map,
                      int tileEdge, unsigned taskCount)
{
    // Only the pipeline's first stage is driven.
    RenderStage<T>& stage = *pipeline.Stages().front();
    const PixelRect bounds = image.Bounds();
    Image<T> result(image.Layout(), bounds);
    // A new fixture per tile, so no context state carries from one tile to the next.
    for (const PixelRect& tile : SplitIntoSquareTiles(bounds, tileEdge)) {
        StepFixture<T> step;
        step.map = map;
        step.SelectWhole(bounds);
        step.context.imageBounds = bounds;
        PixelRect required;
        // The stage widens the tile by the margin its steps need; the intersection trims that
        // margin at the image edges, so edge tiles get a smaller source.
        stage.GetRequiredSourceRect(tile, bounds, step.context, bounds.Width(), bounds.Height(), required);
        required.Intersect(bounds);
        step.context.sourceTile = std::make_shared<Image<T>>(image.Layout(), required);
        // Only the required region is copied into the source tile, so the stage sees no pixels
        // beyond what it asked for.
        CopyImageRect(*step.context.sourceTile, image, required);
        step.context.destinationTile = std::make_shared<Image<T>>(image.Layout(), tile);
        step.RunTasks(stage, taskCount);
        // Each rendered tile lands at its own position in result, so the returned samples are in
        // whole-image order.
        CopyImageRect(result, *step.context.destinationTile, tile);
    }
    return TileSamples(result);
}

// With no stored preference the edge is 2500. Otherwise the factor maps linearly from 1500 at 0 to
// 3500 at 100 and is clamped outside that range, so 37 gives 1500 + 0.37 * 2000 = 2240, 250 gives
// 3500 and -20 gives 1500.
TEST(BlackAndWhitePipeline, TileEdgeFollowsTheSpeedPreference)
{
    BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
    const PixelRect area(0, 0, 4000, 4000);
    // Removing the key makes ReadFavorSpeedFactor fall back to its default.
    QSettings().remove(FavorSpeedFactorKey);
    EXPECT_EQ(pipeline.GetTiles(area, ReadFavorSpeedFactor()).front().Width(), 2500);
    const std::pair<int, int> cases[] = {{0, 1500}, {37, 2240}, {100, 3500}, {250, 3500}, {-20, 1500}};
    for (const auto& [factor, edge] : cases) {
        QSettings().setValue(FavorSpeedFactorKey, factor);
        EXPECT_EQ(pipeline.GetTiles(area, ReadFavorSpeedFactor()).front().Width(), edge) << factor;
    }
    // The key is removed again so that later tests do not inherit the last factor.
    QSettings().remove(FavorSpeedFactorKey);
    EXPECT_GE(pipeline.SeedValue(), 0);
    EXPECT_LE(pipeline.SeedValue(), 999);
}

// With no destination tile, CreateTasks still returns one task, and running it must be harmless.
// With a 2 x 40 tile, the three task views together must cover all 80 pixels; a task may have a
// null view, which covers nothing.
TEST(BlackAndWhitePipeline, TasksCoverTheDestinationPieces)
{
    BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
    RenderStage<unsigned char>& stage = *pipeline.Stages().front();
    const ParameterMap map = NeutralMap();
    RenderContext<unsigned char> context;
    context.parameters = &map;

    auto none = stage.CreateTasks(4, context);
    ASSERT_EQ(none.size(), 1u);
    none.front()->Run(); // nothing to do, nothing touched

    context.destinationTile = std::make_shared<Image<unsigned char>>(Rgb, PixelRect(0, 0, 2, 40));
    const auto tasks = stage.CreateTasks(3, context);
    ASSERT_EQ(tasks.size(), 3u);
    int covered = 0;
    for (const auto& task : tasks) {
        // The cast relies on the stage creating BlackAndWhiteMainRenderStageTask objects.
        const auto* view = static_cast<BlackAndWhiteMainRenderStageTask<unsigned char>*>(task.get())->Destination();
        if (view)
            covered += view->Bounds().Width() * view->Bounds().Height();
    }
    EXPECT_EQ(covered, 80);

    PixelRect required;
    // PixelRect takes left, top, right and bottom, so the 10..20 square grows by 2 on every side.
    stage.GetRequiredSourceRect(PixelRect(10, 10, 20, 20), PixelRect(), context, 0, 0, required);
    EXPECT_EQ(required, PixelRect(8, 8, 22, 22)); // focus margin 2 with everything off
}

// Neutral settings turn each pixel into the same grey in every colour sample and keep alpha. The
// grey values come from truncation: 255 white becomes 254, each primary 84 and 128 grey 127 at 8
// bits. In 16 bits, 32768 becomes 32764, each primary 10921 and 16384 becomes 16382.
TEST(BlackAndWhitePipeline, NeutralSettingsGiveTheMixedGrey)
{
    const ParameterMap map = NeutralMap();
    {
        BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
        auto image =
            MakeTile<unsigned char>(Rgba, PixelRect(0, 0, 5, 1), {255, 255, 255, 10, 255, 0,  0,   20,  0,   255,
                                                                  0,   30,  0,   0,  255, 40, 128, 128, 128, 50});
        EXPECT_EQ(Render(pipeline, *image, map, 64, 2),
                  (std::vector<unsigned char> {254, 254, 254, 10, 84, 84, 84,  20,  84,  84,
                                               84,  30,  84,  84, 84, 40, 127, 127, 127, 50}));
    }
    {
        BlackAndWhiteRenderPipeline<unsigned short> pipeline(nullptr);
        auto image =
            MakeTile<unsigned short>(Rgb, PixelRect(0, 0, 5, 1),
                                     {32768, 32768, 32768, 32768, 0, 0, 0, 32768, 0, 0, 0, 32768, 16384, 16384, 16384});
        EXPECT_EQ(Render(pipeline, *image, map, 64, 2),
                  (std::vector<unsigned short> {32764, 32764, 32764, 10921, 10921, 10921, 10921, 10921, 10921, 10921,
                                                10921, 10921, 16382, 16382, 16382}));
    }
}

// The reference is rendered as one 2000-pixel tile by one task, which covers the whole 100 x 80
// image. Every other combination of tile edge and task count must match it within tolerance,
// measured as the largest absolute sample difference. An edge of 64 splits the image into four
// tiles.
template <typename T>
void ExpectLayoutIndependent(int fullScale, int tolerance, bool focus)
{
    const ParameterMap map = ActiveMap(focus);
    BlackAndWhiteRenderPipeline<T> pipeline(nullptr);
    auto image = Pattern<T>(Rgba, 100, 80, fullScale);
    const std::vector<T> reference = Render(pipeline, *image, map, 2000, 1);
    const std::vector<T> source = TileSamples(*image);
    // Starting at 3 and stepping by 4 visits the alpha sample of every RGBA pixel, which must pass
    // through unchanged.
    for (size_t i = 3; i < reference.size(); i += 4)
        EXPECT_EQ(reference[i], source[i]);
    for (const int edge : {64, 333, 2000})
        for (const unsigned tasks : {1u, 2u, 8u}) {
            const std::vector<T> result = Render(pipeline, *image, map, edge, tasks);
            ASSERT_EQ(result.size(), reference.size());
            int worst = 0;
            for (size_t i = 0; i < result.size(); ++i)
                worst = std::max(worst, std::abs(static_cast<int>(result[i]) - static_cast<int>(reference[i])));
            EXPECT_LE(worst, tolerance) << "edge " << edge << " tasks " << tasks;
        }
}

// Without the focus steps the results must match exactly; with them, results may differ by 1 at 8
// bits and by 2 at 16 bits.
TEST(BlackAndWhitePipeline, SameResultInEveryTileAndTaskLayout)
{
    ExpectLayoutIndependent<unsigned char>(255, 0, false);
    ExpectLayoutIndependent<unsigned short>(32768, 0, false);
    ExpectLayoutIndependent<unsigned char>(255, 1, true);
    ExpectLayoutIndependent<unsigned short>(32768, 2, true);
}

// The mask covers columns 5 to 19 of the 20-wide image. Columns 0 to 4 must equal the source in
// all three samples, and the pixel at (10, 6) inside the mask must change.
TEST(BlackAndWhitePipeline, PixelsOutsideTheMaskBoundsKeepTheSource)
{
    StepFixture<unsigned char> step;
    step.map = ActiveMap(true);
    step.Set(KeyDSst, 0); // dust noise on so small an image is not what this looks at
    step.Set(KeyDSss, 0);
    BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
    RenderStage<unsigned char>& stage = *pipeline.Stages().front();
    auto image = Pattern<unsigned char>(Rgb, 20, 12, 255);
    SingleChannelImage<unsigned char> mask(PixelRect(5, 0, 20, 12));
    // Filling rowBytes times 12 bytes sets every mask byte to 255, row padding included.
    std::fill(mask.Data(), mask.Data() + mask.buffer.rowBytes * 12, 255);
    // The selection spans the whole image, so only the mask bounds limit which pixels change.
    step.context.selectionBoundsAtRenderScale = image->Bounds();
    step.context.imageBounds = image->Bounds();
    step.context.maskAtRenderScale = &mask;
    step.context.sourceTile = image;
    step.context.destinationTile = std::make_shared<Image<unsigned char>>(Rgb, image->Bounds());
    step.RunTasks(stage, 2);
    const Image<unsigned char>& result = *step.context.destinationTile;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 5; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(result.Address(x, y)[k], image->Address(x, y)[k]) << x << "," << y;
    EXPECT_NE(result.Address(10, 6)[0], image->Address(10, 6)[0]);
}

} // namespace
