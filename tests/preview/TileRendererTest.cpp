// The renderer's passes with the real film filters and with a value-painting test filter: their
// order, the pixmaps offered on the way, and the full-resolution result against the final render.
#include "tests/preview/PreviewFixture.h"
#include "tests/support/PoolThatStartsNothing.h"

#include <QImage>
#include <QSignalSpy>

#include <cmath>
#include <vector>

namespace {

// Image size, zoom and viewport size, which ShowWhole turns into the exposed scene rectangle.
struct Geometry
{
    int width, height;
    double zoom;
    QSize viewport;
};

// The whole image in view: the exposed scene area is the viewport centred on the image.
void ShowWhole(TileRenderer& renderer, const Geometry& g)
{
    const QRectF scene(0, 0, g.width, g.height);
    const double w = g.viewport.width() / g.zoom;
    const double h = g.viewport.height() / g.zoom;
    // For {90, 60, 1.0, {120, 90}}, w is 120 and h is 90, so exposed is (-15, -15, 120, 90): the
    // viewport reaches 15 units past each image edge.
    const QRectF exposed((g.width - w) / 2, (g.height - h) / 2, w, h);
    renderer.SetViewport(exposed, scene, QRectF(QPointF(0, 0), g.viewport), g.zoom);
}

// The three colour samples of a render-space image's pixel and of a pixmap's.
QRgb ImagePixel(const Image<unsigned char>& image, int x, int y)
{
    const unsigned char* p = image.Address(x, y);
    // Reads the first three samples of the pixel as red, green and blue, so the image needs at
    // least three samples per pixel.
    return qRgb(p[0], p[1], p[2]);
}

QRgb PixmapPixel(const QImage& image, int x, int y)
{
    // Setting alpha to full makes the result comparable with the opaque qRgb from ImagePixel.
    return image.pixel(x, y) | 0xff000000u;
}

// The parameter is the film filter type: 1 for colour film, 0 for black and white.
class TileRendererPasses : public ::testing::TestWithParam<int>
{
};

TEST_P(TileRendererPasses, ProgressiveShowsUnfilteredThenLowResolutionThenFullResolution)
{
    PreviewRun run(90, 60, GetParam());
    TileRenderer renderer;
    ShowWhole(renderer, {90, 60, 1.0, {120, 90}});
    PreviewTile& low = renderer.LowResTile();
    PreviewTile& full = renderer.FullResTile();
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
    QSignalSpy fresh(&renderer, &TileRenderer::newPixmapAvailable);

    // Before any step, the renderer shows the low-resolution tile's unfiltered pixmap.
    QPixmap* first = renderer.GetCurrentPixmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, low.GetOriginalPixmap());

    renderer.Step1();
    EXPECT_EQ(fresh.count(), 1);
    EXPECT_TRUE(low.IsRunning());
    EXPECT_FALSE(full.IsRunning());
    // Progress is zero while only the low-resolution tile runs, because it follows the
    // full-resolution tile alone.
    EXPECT_EQ(renderer.GetProgress(), 0.0);
    ASSERT_TRUE(WaitUntil([&] { return !renderer.IsRendering(); }));
    // The end of the low pass offers its result, which is the second pixmap.
    EXPECT_EQ(fresh.count(), 2);
    ASSERT_NE(low.GetResultPixmap(), nullptr);
    EXPECT_EQ(renderer.GetCurrentPixmap(), low.GetResultPixmap());
    EXPECT_EQ(completed.count(), 0);

    renderer.Step2();
    EXPECT_TRUE(full.IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1 && !renderer.IsRendering(); }));
    ASSERT_NE(full.GetResultPixmap(), nullptr);
    EXPECT_EQ(renderer.GetCurrentPixmap(), full.GetResultPixmap());

    // A parameter change keeps the full result on screen until the new low-resolution result.
    renderer.Step1();
    EXPECT_EQ(renderer.GetCurrentPixmap(), full.GetResultPixmap());
    ASSERT_TRUE(WaitUntil([&] { return !renderer.IsRendering(); }));
    // Once the new low result arrives, the full result is dropped rather than shown stale.
    EXPECT_EQ(full.GetResultPixmap(), nullptr);
    EXPECT_EQ(renderer.GetCurrentPixmap(), low.GetResultPixmap());
}

TEST_P(TileRendererPasses, WithoutProgressiveStepOneRendersFullResolutionOnly)
{
    struct Case
    {
        bool preference;
        double zoom;
    };
    // Each case leaves the renderer non-progressive: the preference is off at 100 %, or the
    // preference is on with the zoom at 2 or 3.
    for (const Case c : {Case {false, 1.0}, Case {true, 2.0}, Case {true, 3.0}}) {
        PreviewRun run(60, 45, GetParam());
        SetProgressivePreference(c.preference);
        TileRenderer renderer;
        ShowWhole(renderer, {60, 45, c.zoom, {200, 150}});
        // The renderer has already taken the preference in SetViewport; restoring it keeps it from
        // reaching the next case.
        SetProgressivePreference(true);
        PreviewTile& low = renderer.LowResTile();
        PreviewTile& full = renderer.FullResTile();
        QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);

        EXPECT_FALSE(renderer.IsProgressive());
        EXPECT_EQ(renderer.GetCurrentPixmap(), low.GetOriginalPixmap());
        renderer.Step1();
        EXPECT_TRUE(full.IsRunning());
        EXPECT_FALSE(low.IsRunning());
        ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1 && !renderer.IsRendering(); }));
        EXPECT_EQ(renderer.GetCurrentPixmap(), full.GetResultPixmap());
        // The low pass never ran for these parameters, so its result is marked stale.
        EXPECT_TRUE(low.IsResultStale());

        renderer.Step2();
        // Without progressive rendering, Step2 has nothing left to start.
        EXPECT_FALSE(renderer.IsRendering());
    }
}

INSTANTIATE_TEST_SUITE_P(Films, TileRendererPasses, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "ColorFilm" : "BlackAndWhite"; });

TEST(TileRenderer, StepTwoDuringTheLowResolutionPassStartsTheFullPassWhenItEnds)
{
    PreviewRun run(90, 60, 1, true);
    // A 150 ms delay per task keeps the low pass running while Step2 is called.
    run.Set(KeyTestDelay, 150);
    TileRenderer renderer;
    ShowWhole(renderer, {90, 60, 1.0, {120, 90}});
    PreviewTile& low = renderer.LowResTile();
    PreviewTile& full = renderer.FullResTile();
    bool fullStartedAfterLow = false;
    bool lowDone = false;
    QObject::connect(&low, &PreviewTile::processDone, [&] { lowDone = true; });
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);

    renderer.Step1();
    renderer.Step2();
    // Step2 during the low pass only records the request; the full pass waits for the low pass to
    // end.
    EXPECT_FALSE(full.IsRunning());
    ASSERT_TRUE(WaitUntil([&] {
        // Records, at the first poll that sees the full tile running, whether the low tile had
        // already sent processDone.
        if (full.IsRunning() && !fullStartedAfterLow)
            fullStartedAfterLow = lowDone;
        return completed.count() == 1;
    }));
    EXPECT_TRUE(fullStartedAfterLow);
    EXPECT_NE(renderer.GetCurrentPixmap(), nullptr);
    EXPECT_EQ(renderer.GetCurrentPixmap(), full.GetResultPixmap());
}

TEST(TileRenderer, ProgressIsZeroWhileTheFullResolutionTileIsIdle)
{
    PreviewRun run(90, 60, 1, true);
    run.Set(KeyTestDelay, 100);
    TileRenderer renderer;
    ShowWhole(renderer, {90, 60, 1.0, {120, 90}});
    renderer.Step1();
    ASSERT_TRUE(renderer.LowResTile().IsRunning());
    EXPECT_EQ(renderer.GetProgress(), 0.0);
    renderer.Step2();
    ASSERT_TRUE(WaitUntil([&] { return renderer.FullResTile().IsRunning(); }));
    // While the full tile runs, the exact value depends on timing, so only its range is checked.
    const double progress = renderer.GetProgress();
    EXPECT_GE(progress, 0.0);
    EXPECT_LE(progress, 1.0);
    renderer.StopAndWait();
    EXPECT_FALSE(renderer.IsRendering());
    // After StopAndWait the full tile is idle again, so progress returns to zero.
    EXPECT_EQ(renderer.GetProgress(), 0.0);
}

// A film type and the bench setting file loaded for it.
struct ExactCase
{
    int filterType;
    const char* setting;
};

class FullResolutionExactness : public ::testing::TestWithParam<ExactCase>
{
};

// Renders the full-resolution pass of the whole image at zoom.
void RenderFull(TileRenderer& renderer, const Geometry& g)
{
    // With progressive off during SetViewport, Step1 renders full resolution directly, as the test
    // above shows.
    SetProgressivePreference(false);
    ShowWhole(renderer, g);
    SetProgressivePreference(true);
    renderer.Step1();
    ASSERT_TRUE(WaitUntil([&] { return !renderer.IsRendering(); }));
    // A fatal failure here returns only from this helper, which is why the later callers wrap it
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_NE(renderer.FullResTile().GetResultPixmap(), nullptr);
}

// The host scales its image for the preview with the triangle kernel even at 100 %, which moves a
// few samples by one; the final render is therefore given the very pixels the tile fetched.
TEST_P(FullResolutionExactness, WholeImageAtHundredPercentEqualsTheFinalRenderOfItsSource)
{
    const int width = 96, height = 63;
    PreviewRun run(width, height, GetParam().filterType);
    ASSERT_TRUE(run.LoadBenchSetting(GetParam().setting));
    TileRenderer renderer;
    RenderFull(renderer, {width, height, 1.0, {200, 150}});
    const QImage fetched = renderer.FullResTile().GetOriginalPixmap()->toImage();
    ASSERT_EQ(fetched.size(), QSize(width, height));
    // Writes the fetched pixmap back as the source; channel k 0, 1 and 2 takes red, green and
    // blue.
    run.host.FillSource([&](int x, int y, int k) {
        const QRgb p = fetched.pixel(x, y);
        return k == 0 ? qRed(p) : k == 1 ? qGreen(p) : qBlue(p);
    });
    ASSERT_EQ(run.run->Render(), QMResult::Done);

    const auto& result = *renderer.FullResTile().ResultImage();
    ASSERT_EQ(result.Bounds(), PixelRect(0, 0, width, height));
    int differing = 0;
    int changed = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < 3; ++k) {
                differing += result.Address(x, y)[k] != run.host.ResultSample(x, y, k);
                changed += result.Address(x, y)[k] != run.host.SourceSample(x, y, k);
            }
        }
    }
    EXPECT_EQ(differing, 0);
    // 96 × 63 gives 6048 pixels and 18144 samples, so more than a third of all samples must differ
    // from the source, which shows the setting changed the image.
    EXPECT_GT(changed, width * height);
}

// The GUI thread runs the tasks that no pool thread starts: the pass still ends, with the same pixels.
TEST(FullResolutionPass, EndsWithTheSamePixelsWhenThePoolStartsNoTask)
{
    const int width = 96, height = 63;
    PreviewRun run(width, height, 1);
    ASSERT_TRUE(run.LoadBenchSetting("ColorFilmEveryParameter.f1s"));
    const Geometry g {width, height, 1.0, {200, 150}};
    // Flattens every sample row by row, so two results compare as vectors.
    const auto samples = [](const Image<unsigned char>& image) {
        std::vector<unsigned char> all;
        for (int y = image.Bounds().top; y < image.Bounds().bottom; ++y)
            for (int x = image.Bounds().left; x < image.Bounds().right; ++x)
                all.insert(all.end(), image.Address(x, y), image.Address(x, y) + image.Layout().samplesPerPixel);
        return all;
    };
    std::vector<unsigned char> normal;
    {
        // The first renderer is destroyed at the end of this scope, before the pool that starts
        // nothing exists.
        TileRenderer renderer;
        ASSERT_NO_FATAL_FAILURE(RenderFull(renderer, g));
        normal = samples(*renderer.FullResTile().ResultImage());
    }
    TileRenderer renderer;
    velarix::test::PoolThatStartsNothing pool;
    ASSERT_NO_FATAL_FAILURE(RenderFull(renderer, g));
    // Shows that at least one task was handed to the pool that starts none.
    EXPECT_GT(pool.Taken(), 0);
    EXPECT_EQ(samples(*renderer.FullResTile().ResultImage()), normal);
}

INSTANTIATE_TEST_SUITE_P(Films, FullResolutionExactness,
                         ::testing::Values(ExactCase {1, "ColorFilmEveryParameter.f1s"},
                                           ExactCase {0, "BlackAndWhiteLook.f1s"}),
                         [](const auto& info) { return info.param.filterType == 1 ? "ColorFilm" : "BlackAndWhite"; });

TEST(FullResolutionPixmap, HoldsRenderedPixelsAtHalfAndReplicatesThemAboveHundredPercent)
{
    // The full-resolution tile shows the image's size at the zoom, 96 x 63 times the zoom rounded
    // half up, not rounded down to the low-resolution factor (48 x 30, 144 x 93).
    struct Case
    {
        double zoom;
        QSize scaled;
    };
    for (const auto& [zoom, scaled] : {Case {0.5, {48, 32}}, Case {1.5, {144, 95}}}) {
        const int width = 96, height = 63;
        PreviewRun run(width, height, 1);
        TileRenderer renderer;
        RenderFull(renderer, {width, height, zoom, {200, 150}});
        PreviewTile& full = renderer.FullResTile();
        const auto& result = *full.ResultImage();
        const QImage shown = full.GetResultPixmap()->toImage();
        ASSERT_EQ(shown.size(), scaled) << zoom;
        // Render-space pixel under display pixel (x, y): the same one at 50 %, the nearest one by
        // rounding when enlarged.
        const double sx = double(full.RenderRegion().Width()) / scaled.width();
        const double sy = double(full.RenderRegion().Height()) / scaled.height();
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                // The clamp keeps rounding at the last display column from reaching one past the
                // region's last column.
                const int rx = std::min(int(std::floor(sx * x + 0.5)), full.RenderRegion().Width() - 1);
                const int ry = std::min(int(std::floor(sy * y + 0.5)), full.RenderRegion().Height() - 1);
                differing += PixmapPixel(shown, x, y) != ImagePixel(result, rx, ry);
            }
        }
        EXPECT_EQ(differing, 0) << zoom;
    }
}

} // namespace
