// Whole renders of the Color Film filter through a host: the filter run, the final driver, the
// pipeline's tiles and tasks and every step of the task.

#include "core/render/RenderWithHost.h"
#include "engine/filters/ColorFilm.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/FocusMargin.h"
#include "filter/GeneralFilter.h"
#include "tests/engine/StepFixture.h"
#include "tests/engine/TileImages.h"
#include "tests/support/host/TestHostAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Every per-pixel step on: tone curves, colour adjustments, dye strips, vignette, dust and
// scratches, at an intensity below 100.
const KeyValues PerPixelSteps = {
    {KeyCEre, "RedCurve: 2 0 0.1 0 0 0 0.2  1 0.9 "},
    {KeyCErg, "RGBCurve: 3 0 0 0 0 0 0  0.5 0.6  1 1 "},
    {KeyCFfd, 40},
    {KeyCFwa, 30},
    {KeyCFsb, 20},
    {KeyCSbr, -30},
    {KeyCFs1, true},
    {KeyCFs2, true},
    {KeyVXva, 40},
    {KeyVXda, 30},
    {KeyDSst, 60},
    {KeyDSss, 60},
    {KeyRndS, 5},
    {KeyIntn, 80},
};

// The focus steps and colour grain on top.
const KeyValues FocusAndGrain = Joined(FocusSteps, {{KeyCGst, 60.0}, {KeyCGgo, 60}, {KeyCGgc, 0}});

// Sets the task count of final rendering for the lifetime of the object.
class TaskCount
{
public:
    explicit TaskCount(unsigned count) { SetRenderTaskCountForTesting(count); }
    ~TaskCount() { SetRenderTaskCountForTesting(0); }
};

// A Color Film run over an in-memory host image with fixed grain seeds.
class FilmRun
{
public:
    FilmRun(int width, int height, int bytesPerChannel, int samplesPerPixel)
        : host(width, height, bytesPerChannel, samplesPerPixel)
        , run(CreateGeneralFilter(&host, 1, CreateFilter), DeleteGeneralFilter)
    {
        Film().ColorFilmPipeline8Bit().SetSeedValueForTesting(7);
        Film().ColorFilmPipeline16Bit().SetSeedValueForTesting(7);
        Film().ColorFilmPipelineFloat().SetSeedValueForTesting(7);
    }

    ColorFilm& Film() { return static_cast<ColorFilm&>(*CurrentGeneralFilter->GetFilter()); }
    ParameterMap& Parameters() { return CurrentGeneralFilter->GetParameterMap(); }

    void Set(const KeyValues& values) { Insert(Parameters(), values); }

    // Renders through the filter run with the given tile edge and task count.
    int Render(int tileEdge, unsigned taskCount)
    {
        Film().ColorFilmPipeline8Bit().SetTileEdgeForTesting(tileEdge);
        Film().ColorFilmPipeline16Bit().SetTileEdgeForTesting(tileEdge);
        TaskCount tasks(taskCount);
        return run->Render();
    }

    std::vector<int> Result(int width, int height, int samples) const
    {
        std::vector<int> result;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < samples; ++k)
                    result.push_back(host.ResultSample(x, y, k));
        return result;
    }

    TestHostAdapter host;
    std::shared_ptr<IGeneralFilter> run;
};

// A busy pattern over the whole range of the depth (full scale 255 or 32768).
int PatternSample(int x, int y, int k, int fullScale)
{
    const int v = x * 37 + y * 53 + k * 91 + (x * y) % 17;
    return fullScale == 255 ? v % 256 : (v * 131) % (fullScale + 1);
}

bool Inside(const PixelRect& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

int FullScale(int bytesPerChannel)
{
    return bytesPerChannel == 1 ? 255 : 32768;
}

TEST(ColorFilmRender, NeutralSettingsLeaveTheImageUnchanged)
{
    for (const int bytes : {1, 2})
        for (const int samples : {3, 4}) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, " << samples << " samples");
            FilmRun f(70, 50, bytes, samples);
            const int fullScale = FullScale(bytes);
            f.host.FillSource([&](int x, int y, int k) { return PatternSample(x, y, k, fullScale); });
            ASSERT_EQ(f.Render(64, 3), 0);
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 70; ++x)
                    for (int k = 0; k < samples; ++k)
                        ASSERT_EQ(f.host.ResultSample(x, y, k), f.host.SourceSample(x, y, k)) << x << "," << y;
        }
}

// The float pipeline's stage driven directly: samples in [0, 1] come back bit for bit; outside
// that range only the working-image clamp acts, the write-back neither clamps nor scales.
TEST(ColorFilmRender, FloatPipelineWritesBackUnscaledAndUnclamped)
{
    FilmRun f(4, 1, 1, 4);
    const PixelLayout rgba = PixelLayout::Make(0, 3, true);
    const std::vector<float> in = {0.1f, 0.3333f, 0.7f, 0.25f, 1.0f, 0.0f, 0.123456f, 1.0f,
                                   1.5f, -0.25f,  0.5f, 0.5f,  0.2f, 0.9f, 0.4f,      2.0f};
    struct Case
    {
        int intensity;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {100,
         {0.1f, 0.3333f, 0.7f, 0.25f, 1.0f, 0.0f, 0.123456f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.2f, 0.9f, 0.4f, 2.0f}},
        {0, in},
        // 1.5 + (1 - 1.5) x 2 and -0.25 + (0 + 0.25) x 2
        {200,
         {0.1f, 0.3333f, 0.7f, 0.25f, 1.0f, 0.0f, 0.123456f, 1.0f, 0.5f, 0.25f, 0.5f, 0.5f, 0.2f, 0.9f, 0.4f, 2.0f}},
    };
    RenderStage<float>& stage = *f.Film().ColorFilmPipelineFloat().Stages().front();
    for (const Case& c : cases) {
        StepFixture<float> step;
        step.map = f.Parameters();
        step.Set(KeyIntn, c.intensity);
        step.SelectWhole(PixelRect(0, 0, 4, 1));
        step.context.imageBounds = PixelRect(0, 0, 4, 1);
        step.context.sourceTile = MakeTile<float>(rgba, PixelRect(0, 0, 4, 1), in);
        step.context.destinationTile = std::make_shared<Image<float>>(rgba, PixelRect(0, 0, 4, 1));
        step.RunTasks(stage, 2);
        EXPECT_EQ(TileSamples(*step.context.destinationTile), c.expected) << "intensity " << c.intensity;
    }
}

// Whether a pixel lies farther than margin from every edge between the tiles and pieces of a
// render with this tile edge and task count (the image's own border is no seam).
std::vector<bool> FarFromSeams(const PixelRect& bounds, int tileEdge, unsigned taskCount, int margin)
{
    std::vector<bool> far(static_cast<size_t>(bounds.Width()) * bounds.Height(), false);
    for (const PixelRect& tile : SplitIntoSquareTiles(bounds, tileEdge))
        for (const PixelRect& piece : SplitIntoTiles(tile, taskCount))
            for (int y = piece.top; y < piece.bottom; ++y)
                for (int x = piece.left; x < piece.right; ++x) {
                    const bool clear = (piece.left == bounds.left || x - piece.left >= margin) &&
                                       (piece.right == bounds.right || piece.right - 1 - x >= margin) &&
                                       (piece.top == bounds.top || y - piece.top >= margin) &&
                                       (piece.bottom == bounds.bottom || piece.bottom - 1 - y >= margin);
                    far[static_cast<size_t>(y) * bounds.Width() + x] = clear;
                }
    return far;
}

// Renders with every tile edge and task count and compares with one task on one tile: equal
// bytes far from seams, at most tolerance apart within one focus margin of them.
void ExpectSameInEveryLayout(int bytes, const KeyValues& extra, int tolerance)
{
    const int width = 360;
    const int height = 240;
    const int samples = 4;
    FilmRun f(width, height, bytes, samples);
    const int fullScale = FullScale(bytes);
    f.host.FillSource([&](int x, int y, int k) { return PatternSample(x, y, k, fullScale); });
    f.Set(PerPixelSteps);
    f.Set(extra);
    const PixelRect bounds(0, 0, width, height);
    const int margin = ComputeFocusMargin(f.Parameters(), bounds);

    ASSERT_EQ(f.Render(2000, 1), 0);
    const std::vector<int> reference = f.Result(width, height, samples);
    int changed = 0;
    for (int i = 0; i < width * height * samples; ++i)
        changed += reference[i] != PatternSample(i / samples % width, i / samples / width, i % samples, fullScale);
    ASSERT_GT(changed, width * height);
    for (const int edge : {64, 333, 2000})
        for (const unsigned tasks : {1u, 2u, 8u}) {
            SCOPED_TRACE(testing::Message() << bytes << " bytes, edge " << edge << ", " << tasks << " tasks");
            ASSERT_EQ(f.Render(edge, tasks), 0);
            const std::vector<int> result = f.Result(width, height, samples);
            const std::vector<bool> far = FarFromSeams(bounds, edge, tasks, margin);
            int worst = 0;
            int farDifferences = 0;
            for (size_t i = 0; i < result.size(); ++i) {
                const int difference = std::abs(result[i] - reference[i]);
                worst = std::max(worst, difference);
                farDifferences += far[i / samples] && difference != 0;
            }
            EXPECT_LE(worst, tolerance);
            EXPECT_EQ(farDifferences, 0);
        }
}

TEST(ColorFilmRender, PerPixelStepsGiveTheSameBytesInEveryTileAndTaskLayout)
{
    ExpectSameInEveryLayout(1, {}, 0);
    ExpectSameInEveryLayout(2, {}, 0);
}

TEST(ColorFilmRender, EveryParameterDiffersOnlyNearSeamsAndOnlySlightly)
{
    ExpectSameInEveryLayout(1, FocusAndGrain, 1);
    ExpectSameInEveryLayout(2, FocusAndGrain, 2);
}

// With the RGB curve y = x / 2 and intensity 50 every colour sample t becomes trunc(0.75 t):
// t / 255 (or t / 32768) + (half of it - itself) x 0.5, scaled back and truncated. The samples
// avoid multiples of 4 so that 0.75 t keeps a fraction of at least a quarter.
TEST(ColorFilmRender, IntensityBlendsTheCurvedImageWithTheSource)
{
    for (const int bytes : {1, 2}) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        FilmRun f(40, 30, bytes, 4);
        const int blocks = bytes == 1 ? 63 : 8191;
        f.host.FillSource(
            [&](int x, int y, int k) { return 4 * ((x * 997 + y * 113 + k * 331) % blocks) + 1 + (x + y + k) % 3; });
        f.Set({{KeyCErg, "RGBCurve: 2 0 0 0 0 0 0  1 0.5 "}, {KeyIntn, 50}});
        ASSERT_EQ(f.Render(16, 4), 0);
        PixelLayout layout;
        f.host.GetPixelLayout(layout);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                for (int k = 0; k < 4; ++k) {
                    const int t = f.host.SourceSample(x, y, k);
                    const int expected = k == layout.AlphaIndex() ? t : 3 * t / 4;
                    ASSERT_EQ(f.host.ResultSample(x, y, k), expected) << x << "," << y << "," << k;
                }
    }
}

// Mask over the filter area (10, 8)-(50, 32) of a 60 x 40 image: columns below 25 full, 25 to 34
// at 128, from 35 on empty.
int MaskStrength(int x, int)
{
    return x < 25 ? 255 : x < 35 ? 128 : 0;
}

TEST(ColorFilmRender, SelectionMaskMergesTheResultWithTheSource)
{
    const PixelRect filterArea(10, 8, 50, 32);
    const auto source = [](int x, int y, int k) { return PatternSample(x, y, k, 255); };
    FilmRun unmasked(60, 40, 1, 3);
    unmasked.host.FillSource(source);
    unmasked.host.SetFilterBounds(filterArea);
    unmasked.Set(PerPixelSteps);
    ASSERT_EQ(unmasked.Render(16, 2), 0);

    FilmRun masked(60, 40, 1, 3);
    masked.host.FillSource(source);
    masked.host.SetFilterBounds(filterArea);
    masked.host.SetSelectionMask(MaskStrength);
    masked.Set(PerPixelSteps);
    ASSERT_EQ(masked.Render(16, 2), 0);

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            for (int k = 0; k < 3; ++k) {
                const int s = source(x, y, k);
                const int r = unmasked.host.ResultSample(x, y, k);
                const int expected = !Inside(filterArea, x, y) ? 0 : s + MaskStrength(x, y) * (r - s) / 255;
                ASSERT_EQ(masked.host.ResultSample(x, y, k), expected) << x << "," << y << "," << k;
            }
}

// A black filter area in a white image, blurred: with a mask the working image stops at the
// mask's bounds, so no white reaches in; without one it does.
TEST(ColorFilmRender, WorkingImageStopsAtTheMaskBounds)
{
    const PixelRect filterArea(10, 8, 50, 32);
    for (const bool withMask : {true, false}) {
        SCOPED_TRACE(withMask ? "masked" : "unmasked");
        FilmRun f(60, 40, 1, 3);
        f.host.FillSource([&](int x, int y, int) { return Inside(filterArea, x, y) ? 0 : 255; });
        f.host.SetFilterBounds(filterArea);
        if (withMask)
            f.host.SetSelectionMask([](int, int) { return 255; });
        f.Set({{KeyCFbo, 100}, {KeyCFbr, 100.0}});
        ASSERT_EQ(f.Render(16, 2), 0);
        int lit = 0;
        for (int y = filterArea.top; y < filterArea.bottom; ++y)
            for (int x = filterArea.left; x < filterArea.right; ++x)
                lit += f.host.ResultSample(x, y, 0) != 0;
        EXPECT_EQ(lit == 0, withMask);
    }
}

TEST(ColorFilmRender, CancelBeforeTheLastWriteBackStopsTheRender)
{
    FilmRun f(120, 80, 2, 3);
    f.host.FillSource([](int x, int y, int k) { return PatternSample(x, y, k, 32768); });
    f.Set(PerPixelSteps);
    f.host.CancelAfterPolls(2);
    EXPECT_EQ(f.Render(32, 2), 1);

    const std::vector<PixelRect> tiles = SplitIntoSquareTiles(PixelRect(0, 0, 120, 80), 32);
    const std::vector<PixelRect> written = f.host.WrittenRects();
    ASSERT_LT(written.size(), tiles.size());
    EXPECT_EQ(written, std::vector<PixelRect>(tiles.begin(), tiles.begin() + written.size()));
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            bool inWritten = false;
            for (const PixelRect& rect : written)
                inWritten = inWritten || Inside(rect, x, y);
            if (!inWritten) {
                ASSERT_EQ(f.host.ResultSample(x, y, 0), 0) << x << "," << y;
            }
        }
}

} // namespace
