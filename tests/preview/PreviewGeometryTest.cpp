// Geometry of the preview: scaled image size, both tiles' regions and render rectangles, and the
// renderer's offset and requested rectangle, worked out by hand from the formulas.
#include "preview/PreviewImages.h"
#include "tests/preview/PreviewFixture.h"

#include <QRect>

#include <vector>

namespace {

TEST(GetScaledImageSize, RoundsHalfUpThenToTheFactorBelowZoomTwo)
{
    struct Case
    {
        int width, height;
        double zoom, factor;
        QSize expected;
    };
    const Case cases[] = {
        {1000, 600, 1.0, 3.0, {999, 600}},   {1000, 600, 1.0, 1.0, {1000, 600}}, {1001, 601, 1.5, 3.0, {1500, 900}},
        {1000, 600, 2.0, 3.0, {2000, 1200}}, {7, 5, 2.5, 3.0, {18, 13}},         {200, 100, 0.001, 3.0, {1, 1}},
        {10, 10, 0.1, 3.0, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetScaledImageSize(PixelRect(0, 0, c.width, c.height), c.zoom, c.factor), c.expected)
            << c.width << " x " << c.height << " at " << c.zoom << " factor " << c.factor;
}

QRect ToQRect(const PixelRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

struct ViewportCase
{
    const char* name;
    int width, height; // image
    double zoom;
    QSize viewport;
    QRectF exposed;
    QPoint offset;
    QRectF requested;
    QSize lowRegion, fullRegion, lowDisplay, fullDisplay;
    QRect lowRenderRect, fullRenderRect;
    bool progressive;
};

const ViewportCase ViewportCases[] = {
    // The 1000 x 600 example: scaled 999 x 600 for the low-resolution tile, its region a third of
    // it; the full-resolution tile keeps the image's own 1000 x 600.
    {"wide at 100 %",
     1000,
     600,
     1.0,
     {300, 200},
     {0, 0, 300, 200},
     {0, 0},
     {0, 0, 300, 200},
     {333, 200},
     {1000, 600},
     {999, 600},
     {1000, 600},
     {0, 0, 101, 68},
     {0, 0, 301, 201},
     true},
    {"narrow at 100 %, sides not multiples of 3",
     200,
     100,
     1.0,
     {300, 200},
     {-50, -50, 300, 200},
     {50, 50},
     {0, 0, 200, 100},
     {66, 33},
     {200, 100},
     {198, 99},
     {200, 100},
     {0, 0, 66, 33},
     {0, 0, 200, 100},
     true},
    {"wide at 50 %",
     1000,
     600,
     0.5,
     {300, 200},
     {100, 50, 600, 400},
     {0, 0},
     {50, 25, 300, 200},
     {166, 100},
     {500, 300},
     {498, 300},
     {500, 300},
     {17, 8, 101, 68},
     {50, 25, 301, 201},
     true},
    {"narrow at 50 %, sides not multiples of 3",
     301,
     200,
     0.5,
     {300, 200},
     {-150, -100, 600, 400},
     {74, 50},
     {0, 0, 151, 100},
     {50, 33},
     {151, 100},
     {150, 99},
     {151, 100},
     {0, 0, 50, 33},
     {0, 0, 151, 100},
     true},
    // Between 1 and 2 the full-resolution tile renders at the image's own resolution.
    {"wide at 150 %",
     1000,
     600,
     1.5,
     {300, 200},
     {100, 60, 200, 140},
     {0, 0},
     {150, 90, 300, 210},
     {500, 300},
     {1000, 600},
     {1500, 900},
     {1500, 900},
     {50, 30, 101, 71},
     {100, 60, 201, 141},
     true},
    // From 2 on both tiles render at the image's own resolution and nothing is progressive.
    {"wide at 200 %",
     1000,
     600,
     2.0,
     {300, 200},
     {100, 50, 150, 100},
     {0, 0},
     {200, 100, 300, 200},
     {1000, 600},
     {1000, 600},
     {2000, 1200},
     {2000, 1200},
     {100, 50, 151, 101},
     {100, 50, 151, 101},
     false},
    {"narrow at 300 %",
     100,
     60,
     3.0,
     {400, 300},
     {-16, -20, 133, 100},
     {50, 60},
     {0, 0, 300, 180},
     {100, 60},
     {100, 60},
     {300, 180},
     {300, 180},
     {0, 0, 100, 60},
     {0, 0, 100, 60},
     false},
};

class ViewportGeometry : public ::testing::TestWithParam<ViewportCase>
{
};

TEST_P(ViewportGeometry, GivesOffsetRegionsAndRenderRectangles)
{
    const ViewportCase& c = GetParam();
    PreviewRun run(c.width, c.height, 1, true);
    TileRenderer renderer;
    const QPoint offset =
        renderer.SetViewport(c.exposed, QRectF(0, 0, c.width, c.height), QRectF(QPointF(0, 0), c.viewport), c.zoom);
    PreviewTile& low = renderer.LowResTile();
    PreviewTile& full = renderer.FullResTile();

    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(renderer.IsProgressive(), c.progressive);
    // Both tiles are asked for the same part, placed at one offset.
    EXPECT_EQ(low.RequestedRect(), c.requested);
    EXPECT_EQ(full.RequestedRect(), c.requested);
    EXPECT_EQ(ToQRect(low.RenderRegion()).size(), c.lowRegion);
    EXPECT_EQ(ToQRect(full.RenderRegion()).size(), c.fullRegion);
    EXPECT_EQ(ToQRect(low.DisplayRegion()).size(), c.lowDisplay);
    EXPECT_EQ(ToQRect(full.DisplayRegion()).size(), c.fullDisplay);

    // The pixmaps cover the requested rectangle within their display regions.
    const auto shown = [&](QSize display) {
        return c.requested.toRect().intersected(QRect(QPoint(0, 0), display)).size();
    };
    const QPixmap* lowPixmap = low.GetOriginalPixmap();
    const QPixmap* fullPixmap = full.GetOriginalPixmap();
    ASSERT_TRUE(lowPixmap && fullPixmap);
    EXPECT_EQ(ToQRect(low.RenderRect()), c.lowRenderRect);
    EXPECT_EQ(ToQRect(full.RenderRect()), c.fullRenderRect);
    EXPECT_EQ(lowPixmap->size(), shown(c.lowDisplay));
    EXPECT_EQ(fullPixmap->size(), shown(c.fullDisplay));
    EXPECT_EQ(lowPixmap->devicePixelRatio(), 1.0);
    // The render space never exceeds the image: the host reduces with the triangle kernel.
    EXPECT_EQ(run.host.PreviewKernels(), std::vector<int>({1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Preview, ViewportGeometry, ::testing::ValuesIn(ViewportCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
});

TEST(ViewportGeometry, ProgressivePreferenceOffRendersNoLowResolutionPass)
{
    PreviewRun run(90, 60, 1, true);
    SetProgressivePreference(false);
    TileRenderer renderer;
    renderer.SetViewport(QRectF(0, 0, 90, 60), QRectF(0, 0, 90, 60), QRectF(0, 0, 120, 90), 1.0);
    SetProgressivePreference(true);
    EXPECT_FALSE(renderer.IsProgressive());
}

} // namespace
