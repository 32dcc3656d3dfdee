// Stale work and failures of the preview tiles and the renderer, with the value-painting test filter:
// its tasks wait (testing the abort every millisecond) and then write a parameter into every sample.
#include "preview/PreviewImages.h"
#include "preview/PreviewReentryGuard.h"
#include "tests/preview/PreviewFixture.h"

#include <QImage>
#include <QSignalSpy>

#include <vector>

namespace {

// Both sides are multiples of 3, so the scaled size at 100 % equals the image size and the tiles'
// regions cover it exactly.
constexpr int Width = 90;
constexpr int Height = 60;

// The value a pixmap shows (its top-left red sample).
int ShownValue(const QPixmap* pixmap)
{
    // Returns -1 for a null pixmap, so a missing result never equals a painted value.
    return pixmap ? qRed(pixmap->toImage().pixel(0, 0)) : -1;
}

class ValueRun : public ::testing::Test
{
protected:
    // The whole image at 100 % in a larger viewport.
    void ShowWhole(const QRectF& exposed = QRectF(-15, -15, 120, 90))
    {
        // The default exposed rectangle is the 120 x 90 viewport placed so that the 90 x 60 image
        // sits 15 pixels in from its top and left.
        renderer.SetViewport(exposed, QRectF(0, 0, Width, Height), QRectF(0, 0, 120, 90), 1.0);
    }
    // Sets a tile's region as the renderer does for the whole image at 100 %.
    void SetWholeRegion(PreviewTile& tile)
    {
        const QSize scaled = GetScaledImageSize(PixelRect(0, 0, Width, Height), 1.0, 3.0);
        // Bypasses the renderer: the tile gets the region the renderer would give the
        // full-resolution tile, so a single tile can be driven alone.
        tile.SetRegion(QRectF(0, 0, Width, Height), QRectF(QPointF(0, 0), QSizeF(scaled)), scaled, 1.0);
    }
    bool WaitIdle()
    {
        return WaitUntil([&] { return !renderer.IsRendering(); });
    }

    // Declared before the renderer so the filter and host exist when the tiles are built; low and
    // full bind to the renderer's tiles and so must follow it.
    PreviewRun run {Width, Height, 1, true};
    TileRenderer renderer;
    PreviewTile& low = renderer.LowResTile();
    PreviewTile& full = renderer.FullResTile();
};

TEST_F(ValueRun, ParameterChangeDuringAPassOffersOnlyResultsOfTheNewValue)
{
    for (const bool progressive : {true, false}) {
        SetProgressivePreference(progressive);
        ShowWhole();
        run.Set(KeyTestValue, 10);
        run.Set(KeyTestDelay, 200);
        std::vector<int> results;
        const auto record = [&](PreviewTile& tile) {
            return QObject::connect(&tile, &PreviewTile::processDone,
                                    [&] { results.push_back(ShownValue(tile.GetResultPixmap())); });
        };
        // Both connections are removed at the end of each loop pass because the lambdas refer to
        // that pass's local results vector.
        const auto lowConnection = record(low);
        const auto fullConnection = record(full);

        renderer.Step1();
        ASSERT_TRUE(renderer.IsRendering());
        run.Set(KeyTestValue, 20);
        run.Set(KeyTestDelay, 0);
        // After the abort the 200 ms pass of value 10 must yield nothing; only the 20 results
        // arrive, one per tile when progressive and one otherwise.
        renderer.Abort(); // what the dialog does on a change
        renderer.Step1();
        renderer.Step2();
        ASSERT_TRUE(WaitUntil([&] { return !renderer.IsRendering() && !full.IsResultStale(); }));
        EXPECT_EQ(results, progressive ? std::vector<int>({20, 20}) : std::vector<int>({20})) << progressive;
        EXPECT_EQ(ShownValue(renderer.GetCurrentPixmap()), 20);
        QObject::disconnect(lowConnection);
        QObject::disconnect(fullConnection);
    }
    SetProgressivePreference(true);
}

TEST_F(ValueRun, RegionChangeDuringAPassCancelsItWithoutResultOrSignal)
{
    SetProgressivePreference(false);
    ShowWhole();
    SetProgressivePreference(true);
    run.Set(KeyTestDelay, 200);
    QSignalSpy done(&full, &PreviewTile::processDone);
    QSignalSpy errors(&renderer, &TileRenderer::renderingError);
    renderer.Step1();
    ASSERT_TRUE(full.IsRunning());

    // Moving the exposed rectangle by 5 pixels changes the region and cancels the running pass.
    ShowWhole(QRectF(-10, -15, 120, 90));
    EXPECT_TRUE(full.IsRunning()); // until the watcher has delivered its signals
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(full.GetResultPixmap(), nullptr);
    EXPECT_TRUE(full.IsResultStale());
}

TEST_F(ValueRun, AFetchAfterTheStageFetchEndsThePassWithoutResultOrSignal)
{
    run.Set(KeyTestDelay, 100);
    SetWholeRegion(full);
    ASSERT_NE(full.GetOriginalPixmap(), nullptr);
    QSignalSpy done(&full, &PreviewTile::processDone);
    ASSERT_TRUE(full.Start());
    // Setting the same region and fetching the source again while the pass runs is enough to end
    // it with no result.
    SetWholeRegion(full);
    ASSERT_NE(full.GetOriginalPixmap(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !full.IsRunning(); }));
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(full.GetResultPixmap(), nullptr);
}

TEST_F(ValueRun, CancellingAPassKeepsThePreviousResult)
{
    SetWholeRegion(full);
    full.GetOriginalPixmap();
    QSignalSpy done(&full, &PreviewTile::processDone);
    ASSERT_TRUE(full.Start());
    ASSERT_TRUE(WaitUntil([&] { return !full.IsRunning(); }));
    ASSERT_EQ(done.count(), 1);
    QPixmap* previous = full.GetResultPixmap();
    ASSERT_NE(previous, nullptr);

    run.Set(KeyTestValue, 30);
    run.Set(KeyTestDelay, 200);
    ASSERT_TRUE(full.Start());
    // The abort returns false while the task is still winding down, and Start is refused until it
    // has ended; after that, Abort returns true.
    EXPECT_FALSE(full.Abort());
    EXPECT_TRUE(full.IsRunning());
    EXPECT_FALSE(full.Start()); // still winding down
    ASSERT_TRUE(WaitUntil([&] { return !full.IsRunning(); }));
    EXPECT_TRUE(full.Abort());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(full.GetResultPixmap(), previous);
    // The first pass ran with the default value, 10, and its pixmap is the one still held after
    // the cancelled pass of 30.
    EXPECT_EQ(ShownValue(previous), 10);
}

TEST_F(ValueRun, CounterInUseKeepsTheSourceStaleAndTheStageFromRendering)
{
    SetWholeRegion(full);
    {
        PreviewReentryGuard navigatorPainting;
        // Only one guard holds the counter at a time: a second guard built inside this scope does
        // not get it.
        ASSERT_TRUE(navigatorPainting.Taken());
        EXPECT_EQ(full.GetOriginalPixmap(), nullptr);
        EXPECT_TRUE(full.IsSourceStale());
        EXPECT_FALSE(PreviewReentryGuard().Taken());
    }
    ASSERT_NE(full.GetOriginalPixmap(), nullptr);
    EXPECT_FALSE(full.IsSourceStale());

    // A stage that needs less than the tile fetches its source scaled from the host, which the
    // counter in use forbids: the pass ends without result and asks for a rerun.
    run.Set(KeyTestShrinkSource, true);
    QSignalSpy done(&full, &PreviewTile::processDone);
    QSignalSpy rerun(&full, &PreviewTile::forcePipelineRerun);
    {
        PreviewReentryGuard navigatorPainting;
        // The guard is released at the end of this block, yet the pass still ends with a rerun
        // request and without calling the host.
        full.Start();
    }
    ASSERT_TRUE(WaitUntil([&] { return !full.IsRunning(); }));
    EXPECT_EQ(rerun.count(), 1);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(full.GetResultPixmap(), nullptr);
    EXPECT_EQ(run.host.CallCount("GetScaledSourcePixels"), 0);

    full.Start();
    ASSERT_TRUE(WaitUntil([&] { return !full.IsRunning(); }));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(run.host.CallCount("GetScaledSourcePixels"), 1);
}

TEST_F(ValueRun, NothingRequestedFetchesNothingAndAsksForNoRerun)
{
    // The region lies wholly outside the 90 x 60 image, so nothing is requested: no fetch, no
    // stale source and Start runs no pass.
    full.SetRegion(QRectF(500, 500, 10, 10), QRectF(500, 500, 10, 10), QSize(Width, Height), 1.0);
    QSignalSpy rerun(&full, &PreviewTile::forcePipelineRerun);
    EXPECT_EQ(full.GetOriginalPixmap(), nullptr);
    EXPECT_FALSE(full.IsSourceStale());
    full.Start();
    EXPECT_FALSE(full.IsRunning());
    EXPECT_EQ(rerun.count(), 0);
    EXPECT_EQ(run.host.CallCount("GetPreviewSourcePixels"), 0);
}

struct FailureCase
{
    const char* name;
    // With no host operation the filter's own task fails through KeyTestFailure.
    const char* hostOperation; // or null for a failing task
    int code;
};

class PassFailure : public ValueRun, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PassFailure, GivesOneErrorPerPass)
{
    const FailureCase& c = GetParam();
    if (c.hostOperation) {
        // A shrunken source makes the stage fetch through GetScaledSourcePixels, the call whose
        // result is injected.
        run.Set(KeyTestShrinkSource, true);
        run.host.InjectResult(c.hostOperation, c.code);
    } else {
        run.Set(KeyTestFailure, c.code);
    }
    SetWholeRegion(full);
    full.GetOriginalPixmap();
    QSignalSpy errors(&full, &PreviewTile::renderingError);
    QSignalSpy done(&full, &PreviewTile::processDone);
    for (int pass = 1; pass <= 2; ++pass) {
        full.Start();
        ASSERT_TRUE(WaitUntil([&] { return !full.IsRunning(); }));
        ASSERT_EQ(errors.count(), pass);
        // The error signal carries the exception as a QVariant, read back here to check its code.
        const auto error = errors.at(pass - 1).at(0).value<PreviewErrorException>();
        EXPECT_EQ(error.Code(), c.code);
    }
    EXPECT_EQ(done.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Preview, PassFailure,
                         ::testing::Values(FailureCase {"TaskFails", nullptr, -1},
                                           FailureCase {"TaskRunsOutOfMemory", nullptr, -108},
                                           FailureCase {"StageFetchFails", "GetScaledSourcePixels", -1},
                                           FailureCase {"StageFetchRunsOutOfMemory", "GetScaledSourcePixels", -108}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ValueRun, FailedSourceFetchThrowsAndLeavesTheSourceStale)
{
    SetWholeRegion(full);
    run.host.InjectResult("GetPreviewSourcePixels", -108);
    // -108 comes out as std::bad_alloc and -1 as RenderException; the source stays stale either
    // way, so the next call fetches again.
    EXPECT_THROW(full.GetOriginalPixmap(), std::bad_alloc);
    EXPECT_TRUE(full.IsSourceStale());
    run.host.InjectResult("GetPreviewSourcePixels", -1);
    EXPECT_THROW(full.GetOriginalPixmap(), RenderException);
    EXPECT_TRUE(full.IsSourceStale());
    // The counter was given back.
    EXPECT_TRUE(PreviewReentryGuard().Taken());
}

TEST_F(ValueRun, FailureWhileTheRetryTimerStartsTheFullPassIsReported)
{
    SetProgressivePreference(false);
    ShowWhole();
    run.Set(KeyTestDelay, 100);
    QSignalSpy errors(&renderer, &TileRenderer::renderingError);
    renderer.Step1();
    ASSERT_TRUE(full.IsRunning());
    // The region changes while the full tile is still running, so its source must be fetched
    // again.
    ShowWhole(QRectF(-10, -15, 120, 90)); // the source becomes stale
    run.host.InjectResult("GetPreviewSourcePixels", -108);
    // A tile is still running, so this Step1 cannot start the full pass itself and the retry timer
    // does it later; its fetch fails and gives exactly one error.
    renderer.Step1(); // a tile runs: the retry timer takes over
    ASSERT_TRUE(WaitUntil([&] { return errors.count() == 1 && !renderer.IsRendering(); }));
    EXPECT_EQ(errors.at(0).at(0).value<PreviewErrorException>().Code(), -108);
    EXPECT_EQ(full.GetResultPixmap(), nullptr);
    SetProgressivePreference(true);
}

TEST_F(ValueRun, StepOneFromInsideAWaitLeavesTheFullPassToTheRetryTimer)
{
    ShowWhole();
    run.Set(KeyTestDelay, 100);
    QSignalSpy completed(&renderer, &TileRenderer::FullResCompleted);
    renderer.Step1();
    ASSERT_TRUE(low.IsRunning());
    // Arrives while the next Step1 waits for the running pass.
    QTimer::singleShot(0, &renderer, [&] { renderer.Step1(); });
    renderer.Step1();
    ASSERT_TRUE(WaitUntil([&] { return completed.count() == 1 && !renderer.IsRendering(); }));
    EXPECT_NE(renderer.GetCurrentPixmap(), nullptr);
}

TEST(PreviewTileLayouts, GrayImagesAreShownInGrey)
{
    PreviewRun run(Width, Height, 1, true, 1);
    TileRenderer renderer;
    renderer.SetViewport(QRectF(-15, -15, 120, 90), QRectF(0, 0, Width, Height), QRectF(0, 0, 120, 90), 1.0);
    const QPixmap* pixmap = renderer.FullResTile().GetOriginalPixmap();
    ASSERT_NE(pixmap, nullptr);
    const QImage shown = pixmap->toImage();
    int coloured = 0;
    int distinct = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb p = shown.pixel(x, y);
            // Every pixel must have equal channels, yet the fixture's pattern must still vary, so
            // the single sample is shown as grey and not as a flat colour.
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
            distinct += qRed(p) != qRed(shown.pixel(0, 0));
        }
    }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(distinct, 0);
}

} // namespace
