// The preview scene painted into a real view (offscreen) and read back from the grabbed viewport.
#include "gui/UserPrompts.h"
#include "preview/Preview.h"
#include "tests/preview/PreviewFixture.h"

#include <QGraphicsView>
#include <QImage>
#include <QSignalSpy>

#include <cstdint>
#include <cstdlib>

int qInitResources_velarix_gui();

namespace {

// The background grey painted around the image once a zoom is set; the progress bar's empty track
// and the cleared bar also show it, and the 7 matte case expects it.
const QRgb Grey191 = qRgb(191, 191, 191);
// Qt's own gray, which the split line and the progress bar's fill are expected to use.
const QRgb QtGray = qRgb(160, 160, 164);
// The flat colour SceneView writes into every source pixel (samples 50, 100, 150), so any
// unfiltered image pixel reads back as exactly this.
const QRgb Source = qRgb(50, 100, 150);

// Records the critical boxes; while one is shown, onCritical may raise the next failure.
class BoxPrompts : public UserPrompts
{
public:
    // Installing in the constructor and clearing in the destructor means the object must outlive
    // every box the test can raise, so it is declared before the SceneView.
    BoxPrompts() { UserPrompts::Install(this); }
    ~BoxPrompts() override { UserPrompts::Install(nullptr); }
    void Critical(QWidget*, const QString& title, const QString& text) override
    {
        // Boxes are kept as "title | text" so a test can compare whole messages in one string
        // list.
        boxes << title + " | " + text;
        // Called while the box counts as shown, so a failure raised here tests what happens to a
        // second error during an open box.
        if (onCritical)
            onCritical();
    }

    QStringList boxes;
    std::function<void()> onCritical;
};

void InitCornerResource()
{
    // A function-local static makes the resource registration run once, however many SceneViews a
    // test builds.
    static const int registered = qInitResources_velarix_gui();
    (void)registered;
}

bool Near(QRgb a, QRgb b, int tolerance = 1)
{
    // Alpha is ignored and each colour channel may differ by up to the tolerance, which absorbs
    // rounding in blended shadow pixels.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A scene over a flat image in a plain view of the given size, without a frame, on the test's clock.
class SceneView
{
public:
    // The members build in declaration order: run first, because the scene takes a pointer to
    // run.host, then the view that shows the scene.
    SceneView(int width, int height, QSize viewSize, int samplesPerPixel = 3, int alpha = 255)
        : run(width, height, 1, true, samplesPerPixel)
        , scene(nullptr, &run.host)
    {
        InitCornerResource();
        // Sample 3 is the alpha channel and exists only with four samples per pixel; with three,
        // only 50, 100 and 150 are written.
        run.host.FillSource([&](int, int, int k) { return k == 3 ? alpha : k == 0 ? 50 : k == 1 ? 100 : 150; });
        // No frame and no scroll bars make the viewport exactly viewSize, so grabbed pixel
        // coordinates match the centring worked out in the tests.
        view.setFrameShape(QFrame::NoFrame);
        // Full viewport updates make each grab repaint the whole scene rather than a changed part.
        view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setScene(&scene);
        view.resize(viewSize);
        view.show();
        // The clock reads the member now, so tests move time by adding to it instead of sleeping.
        scene.SetActivityClock(Stopwatch([this] { return now; }, 1000));
    }

    void Zoom(double zoom)
    {
        // setZoom may clamp, so the view's transform is built from the zoom the scene kept, not
        // from the requested value.
        scene.setZoom(zoom);
        view.setTransform(QTransform::fromScale(scene.GetZoom(), scene.GetZoom()));
    }
    // Converting to RGB32 gives every pixel full alpha, so comparisons with qRgb values match.
    QImage Grab() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Draws once, runs both steps and waits for the full-resolution result.
    void RenderAll()
    {
        // The first paint lays out the tiles and fetches their source; the render steps need that
        // before they can run.
        Grab();
        scene.RunFilterStep1();
        scene.RunFilterStep2();
        // The full-resolution result pixmap is awaited as well as the end of rendering, since the
        // renderer may be idle before that tile has delivered.
        ASSERT_TRUE(WaitUntil(
            [&] { return !scene.Renderer().IsRendering() && scene.Renderer().FullResTile().GetResultPixmap(); }));
    }

    PreviewRun run;
    Preview scene;
    QGraphicsView view;
    std::int64_t now = 0; // the scene's activity clock, in milliseconds
};

TEST(PreviewScene, SetZoomClampsAndAnnounces)
{
    // A 4000-pixel-wide image still has its zoom of 100 cut to 32, and the signal is sent once
    // with the clamped value.
    SceneView big(4000, 10, {100, 100});
    QSignalSpy announced(&big.scene, &Preview::CurrentZoomChanged);
    big.scene.setZoom(100);
    EXPECT_EQ(big.scene.GetZoom(), 32.0);
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0).at(0).toDouble(), 32.0);

    SceneView small(200, 100, {100, 100});
    small.scene.setZoom(0.001);
    // A tiny zoom is raised rather than rejected; for this 200 x 100 image the expected floor is
    // 3.0 / 100.
    EXPECT_DOUBLE_EQ(small.scene.GetZoom(), 3.0 / 100);
}

TEST(PreviewScene, PaintsNothingBeforeTheFirstZoomThenGreyAndTheImageAtItsOffset)
{
    SceneView s(90, 60, {200, 150});
    const QImage before = s.Grab();
    EXPECT_NE(before.pixel(5, 5), Grey191);

    s.Zoom(1.0);
    const QImage after = s.Grab();
    EXPECT_EQ(after.pixel(5, 5), Grey191);
    // Scaled 90 x 60 centred in 200 x 150: offset (55, 45).
    EXPECT_EQ(after.pixel(55, 45), Source);
    // Last image pixel: 55 + 90 - 1 = 144 and 45 + 60 - 1 = 104; the columns just outside at 54
    // and 145 are not the source colour.
    EXPECT_EQ(after.pixel(144, 104), Source);
    EXPECT_NE(after.pixel(54, 75), Source);
    EXPECT_NE(after.pixel(145, 75), Source);

    s.RenderAll();
    const QImage rendered = s.Grab();
    // The value filter's default parameter is 10, written into every sample, so the rendered image
    // reads 10, 10, 10.
    EXPECT_EQ(rendered.pixel(55, 45), qRgb(10, 10, 10));
    EXPECT_EQ(rendered.pixel(144, 104), qRgb(10, 10, 10));
}

TEST(PreviewScene, ShadowIsInvisibleUpTo28PixelsHalfAt114AndFullFrom200)
{
    struct Case
    {
        int side;
        double opacity;
    };
    for (const Case c : {Case {27, 0.0}, Case {114, 0.5}, Case {210, 1.0}}) {
        SceneView s(c.side, c.side, {c.side + 100, c.side + 100});
        s.Zoom(1.0);
        const QImage shown = s.Grab();
        // Scaled to a multiple of 3 and centred; the shadow's first line lies just left of it.
        const int scaled = 3 * (c.side / 3);
        const int offset = (c.side + 100 - scaled) / 2;
        // Shadow grey blends from 191 towards 144 by the opacity: at 0.5, 191 - 23.5 + 0.5 = 168
        // after truncation; Near allows one step either way.
        const int grey = static_cast<int>(191 + (144 - 191) * c.opacity + 0.5);
        EXPECT_TRUE(Near(shown.pixel(offset - 1, offset + scaled / 2), qRgb(grey, grey, grey)))
            << c.side << ": " << qRed(shown.pixel(offset - 1, offset + scaled / 2));
    }
}

TEST(PreviewScene, SplitModesShowTheUnfilteredPartAndTheirLine)
{
    SceneView s(90, 60, {200, 150});
    s.Zoom(1.0);
    s.RenderAll();
    s.scene.setSplitMode(1);
    QImage shown = s.Grab();
    // Image at (55, 45), 90 x 60: rows 45 to 74 unfiltered, the line on row 75, filtered below.
    EXPECT_EQ(shown.pixel(80, 45), Source);
    EXPECT_EQ(shown.pixel(80, 74), Source);
    // Mode 1 splits the 60 rows at half height: 45 + 30 = 75 carries the line.
    EXPECT_EQ(shown.pixel(80, 75), QtGray);
    EXPECT_EQ(shown.pixel(80, 76), qRgb(10, 10, 10));

    s.scene.setSplitMode(2);
    shown = s.Grab();
    // Mode 2 splits the columns instead: 55 + 45 = 100 is the line, with the unfiltered part to
    // its left.
    EXPECT_EQ(shown.pixel(99, 70), Source);
    EXPECT_EQ(shown.pixel(100, 70), QtGray);
    EXPECT_EQ(shown.pixel(101, 70), qRgb(10, 10, 10));
}

TEST(PreviewScene, ProgressBarShowsAtLeastFivePercentWhileRenderingAndGoesAfterwards)
{
    SceneView s(90, 60, {400, 300});
    // With the preference off only the full-resolution pass runs, and the preference is read when
    // the viewport is set during the grab, so it is restored right after.
    SetProgressivePreference(false);
    s.Zoom(1.0);
    s.Grab();
    SetProgressivePreference(true);
    // Bar: left 160, top 270, 80 x 6, radius 1; the grey fill starts at (161, 271).
    ValueTaskHold hold;
    s.scene.RunFilterStep1();
    ASSERT_TRUE(s.scene.Renderer().IsRendering());
    QImage shown = s.Grab();
    // The hold keeps the tasks from finishing, yet the bar already shows a grey start of fill
    // while its right end stays black.
    EXPECT_EQ(shown.pixel(162, 273), QtGray);
    EXPECT_EQ(shown.pixel(236, 273), qRgb(0, 0, 0));
    hold.Release();
    ASSERT_TRUE(WaitUntil([&] { return !s.scene.Renderer().IsRendering(); }));

    // Complete: the fill reaches the right end while the bar is still shown, for 500 ms after the
    // rendering was last seen running.
    s.now += 10000;
    s.scene.RunFilterStep2();
    s.scene.allDone();
    shown = s.Grab();
    EXPECT_EQ(shown.pixel(236, 273), QtGray);
    s.now += 499;
    EXPECT_EQ(s.Grab().pixel(236, 273), QtGray);

    s.now += 1;
    shown = s.Grab();
    EXPECT_EQ(shown.pixel(162, 273), Grey191);
    EXPECT_EQ(shown.pixel(200, 273), Grey191);
}

TEST(PreviewScene, NameShowsOnlyWhenTheImageLeavesItsBandFree)
{
    const QString name = QStringLiteral("a rather long document name.tif");
    const auto darkInBand = [&](SceneView& s) {
        s.run.host.SetDocumentName(name);
        s.scene.UpdateImageInfo();
        s.Zoom(1.0);
        const QImage shown = s.Grab();
        const int band = s.scene.GetNameHeight();
        int dark = 0;
        // Columns 60 to 149 lie left of the image in both views (the 60-wide image starts at x =
        // 170), so dark pixels there can only come from the name, not from the source's red of 50.
        for (int y = shown.height() - band; y < shown.height(); ++y)
            for (int x = 60; x < 150; ++x)
                dark += qRed(shown.pixel(x, y)) < 100;
        return dark;
    };
    SceneView low(60, 60, {400, 150});
    EXPECT_GT(darkInBand(low), 0);
    SceneView tall(60, 140, {400, 150});
    // The 140-tall image reaches from y = 5 to 145 in the 150-tall view, into the name band, so
    // the name is not drawn.
    EXPECT_EQ(darkInBand(tall), 0);
}

TEST(PreviewScene, MatteBehindTransparentImagesFollowsThePreferences)
{
    struct Case
    {
        int matte;
        QRgb expected;
    };
    for (const Case c : {Case {1, qRgb(0, 0, 0)}, Case {3, qRgb(255, 255, 255)}, Case {4, qRgb(0, 255, 255)},
                         Case {7, Grey191}, Case {0, qRgb(204, 204, 204)}}) {
        // The preference is written before the scene is built; it is removed after the loop so
        // later tests see the default matte.
        QSettings().setValue(QStringLiteral("FilterDialog/Preview Matte"), c.matte);
        // Four samples with alpha 0 make every pixel fully transparent, so only the matte shows
        // through.
        SceneView s(90, 60, {200, 150}, 4, 0);
        s.Zoom(1.0);
        const QImage shown = s.Grab();
        // Squares of 8 laid from the viewport origin: (56, 46) lies in a square of colour 1.
        EXPECT_EQ(shown.pixel(56, 46), c.expected) << c.matte;
    }
    QSettings().remove(QStringLiteral("FilterDialog/Preview Matte"));
}

TEST(PreviewScene, RenderFailuresGiveOneBoxAtATime)
{
    BoxPrompts prompts;
    SceneView s(90, 60, {200, 150});
    s.Zoom(1.0);
    s.Grab();
    // A negative failure parameter makes the value filter's task fail with that code, here the
    // general error.
    s.run.Set(KeyTestFailure, -1);
    // A second failure while the box is open gives no second box.
    prompts.onCritical = [&] { s.scene.showError(PreviewErrorException(-108)); };
    s.scene.RunFilterStep1();
    ASSERT_TRUE(WaitUntil([&] { return !s.scene.Renderer().IsRendering() && !prompts.boxes.isEmpty(); }));
    // Queued work is processed so that any second box would have appeared before the list is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.boxes,
              QStringList {QStringLiteral("Velarix 3 | A general error occurred during previewing.  Restarting the "
                                          "application may fix the problem.")});
    prompts.onCritical = nullptr;
    // Once the first box has returned, a new failure gives a new box, here with the out-of-memory
    // text that -108 produces.
    s.scene.showError(PreviewErrorException(-108));
    EXPECT_EQ(prompts.boxes.last(),
              QStringLiteral("Velarix 3 | The filter ran out of available memory while rendering the preview image."));
}

TEST(PreviewScene, FailedDrawingEntersTheErrorStateUntilGeometryOrParametersChange)
{
    BoxPrompts prompts;
    SceneView s(90, 60, {200, 150});
    // Every later fetch of preview source pixels returns -108 until another result is injected.
    s.run.host.InjectResult("GetPreviewSourcePixels", -108);
    s.Zoom(1.0);
    s.Grab();
    EXPECT_TRUE(s.scene.IsInErrorState());
    EXPECT_TRUE(prompts.boxes.isEmpty()); // the box follows the paint
    QCoreApplication::processEvents();
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_TRUE(prompts.boxes[0].endsWith(QStringLiteral("while rendering the preview image.")));

    const int fetches = s.run.host.CallCount("GetPreviewSourcePixels");
    s.Grab();
    EXPECT_TRUE(s.scene.IsInErrorState());
    // In the error state further paints fetch nothing: the call count stays where it was.
    EXPECT_EQ(s.run.host.CallCount("GetPreviewSourcePixels"), fetches);

    s.run.host.InjectResult("GetPreviewSourcePixels", 0);
    // A parameter change leaves the error state, and the next paint fetches and shows the source
    // again.
    s.run.Set(KeyTestValue, 11);
    EXPECT_EQ(s.Grab().pixel(55, 45), Source);
    EXPECT_FALSE(s.scene.IsInErrorState());

    s.run.host.InjectResult("GetPreviewSourcePixels", -1);
    // A geometry change also makes a new fetch, which fails with -1; the later zoom, a geometry
    // change too, leaves the error state again.
    s.scene.GeometryHasChanged();
    s.Grab();
    EXPECT_TRUE(s.scene.IsInErrorState());
    QCoreApplication::processEvents();
    s.run.host.InjectResult("GetPreviewSourcePixels", 0);
    s.Zoom(1.0);
    EXPECT_EQ(s.Grab().pixel(55, 45), Source);
    // One box per failure: the -108 paint and the -1 paint, with no box added by the recoveries.
    EXPECT_EQ(prompts.boxes.size(), 2);
}

} // namespace
