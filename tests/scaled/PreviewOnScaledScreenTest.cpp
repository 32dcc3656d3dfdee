// The preview view on a screen of device pixel ratio 2: the zoom counts device pixels, so 100 %
// shows one image pixel per device pixel and the fit uses the screen's full resolution.
#include "tests/dialog/CheckerboardAtOneToOne.h"
#include "tests/dialog/ViewFixture.h"

#include <QImage>

namespace {

using checkerboard::IsGrey;
using checkerboard::NearGrey;

int Checker(int x, int y)
{
    return (x + y) % 2 ? 200 : 40;
}

} // namespace

TEST(PreviewOnScaledScreen, OneToOneShowsNeighbouringImagePixelsInNeighbouringDevicePixels)
{
    // A checker of 42 x 30 pixels whose right half the filter turns to 10.
    ViewRun v(42, 30, {300, 200});
    v.host.FillSource([](int x, int y, int) { return Checker(x, y); });
    v.host.SetFilterBounds(PixelRect(21, 0, 42, 30));
    v.view->ZoomOneToOne();
    EXPECT_EQ(v.Zoom(), 1.0);
    EXPECT_EQ(v.view->transform().m11(), 0.5);
    v.RenderAll();

    const QImage shown = v.GrabViewport();
    // Viewport 298 x 198 logical, 596 x 396 device; the image centred at ((596 - 42) / 2,
    // (396 - 30) / 2) = (277, 183).
    ASSERT_EQ(shown.size(), QSize(596, 396));
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 42; ++x) {
            const int expected = x < 21 ? Checker(x, y) : 10;
            ASSERT_TRUE(IsGrey(shown.pixel(277 + x, 183 + y), expected)) << x << ", " << y;
        }
    }
    EXPECT_FALSE(NearGrey(shown.pixel(276, 190), Checker(0, 7)));
    EXPECT_FALSE(NearGrey(shown.pixel(319, 190), 10));
    EXPECT_FALSE(NearGrey(shown.pixel(300, 213), 10));
}

TEST(PreviewOnScaledScreen, FitAndZoomToAreaCountDevicePixels)
{
    // 1000 x 600 in a 400 x 300 view without a name: min(1, 2 (400 - 20) / 1000, 2 (300 - 25) / 600)
    // = 0.76. The low-resolution factor counts logical pixels, 3 x 2 = 6 device pixels: the scaled
    // size 760 x 456 rounds down to 756 x 456, and the first pass renders 126 x 76 pixels, as many
    // as at ratio 1 (zoom 0.38: 378 x 228 over 3). The full-resolution pass keeps 760 x 456.
    ViewRun v(1000, 600, {400, 300});
    EXPECT_DOUBLE_EQ(v.Zoom(), 0.76);
    EXPECT_DOUBLE_EQ(v.view->transform().m11(), 0.38);
    v.RenderAll();
    EXPECT_EQ(v.scene->Renderer().LowResTile().RenderRegion(), PixelRect(0, 0, 126, 76));
    const QPixmap* result = v.scene->Renderer().FullResTile().GetResultPixmap();
    EXPECT_EQ(result->size(), QSize(760, 456));
    EXPECT_EQ(result->devicePixelRatio(), 2.0);

    // Centred in 796 x 596 device pixels: columns 18 to 777, rows 70 to 525, all 10.
    const QImage shown = v.GrabViewport();
    for (const QPoint inside : {QPoint(18, 70), QPoint(777, 70), QPoint(18, 525), QPoint(777, 525)})
        EXPECT_TRUE(IsGrey(shown.pixel(inside), 10)) << inside.x() << ", " << inside.y();
    for (const QPoint outside : {QPoint(17, 300), QPoint(778, 300), QPoint(400, 69), QPoint(400, 526)})
        EXPECT_FALSE(NearGrey(shown.pixel(outside), 10)) << outside.x() << ", " << outside.y();

    // A band of 50 x 25 logical pixels spans 50 / 0.38 x 25 / 0.38 image pixels; filling the view's
    // 400 x 300 logical pixels takes 2 min(400 * 0.38 / 50, 300 * 0.38 / 25) = 6.08.
    v.view->ZoomInArea(QPoint(100, 100), QPoint(150, 125));
    EXPECT_NEAR(v.Zoom(), 6.08, 1e-9);
}

// Sides that the low-resolution factor of 6 device pixels does not divide: 903, 800 and 4000 rows;
// and odd sides larger than the viewport, whose far end the scroll, moving by logical pixels,
// reaches only to within a device pixel.
TEST(PreviewOnScaledScreen, OneToOneShowsEveryImagePixelInItsOwnDevicePixel)
{
    for (const QSize image : {QSize(1200, 903), QSize(1200, 800), QSize(6000, 4000), QSize(1237, 937), QSize(1241, 941),
                              QSize(2001, 1501)}) {
        SCOPED_TRACE(testing::Message() << image.width() << " x " << image.height());
        // 618 x 468 logical, 1236 x 936 device pixels of viewport, less the scroll bars where the
        // image is larger.
        checkerboard::ExpectEveryPixelInItsOwnDevicePixel(image.width(), image.height(), {620, 470});
    }
}
