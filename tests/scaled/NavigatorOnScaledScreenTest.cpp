// The navigator on a screen of device pixel ratio 2: its picture has the contents area's device
// pixels, a small image is shown one image pixel per device pixel, and the red box and the mouse
// are converted between the thumbnail's device pixels and the widget's logical ones.
#include "dialog/ThumbnailWidget.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

const QRgb Grey = qRgb(192, 192, 192);
const QRgb Red = qRgb(255, 74, 74);

int Checker(int x, int y)
{
    return (x + y) % 2 ? 200 : 40;
}

// A navigator whose contents area is 200 x 150 logical, 400 x 300 device pixels, inside a frame of
// one logical pixel.
struct Navigator
{
    Navigator(int width, int height)
        : host(width, height, 1, 3)
        , widget(&host)
    {
        host.FillSource([](int x, int y, int) { return Checker(x, y); });
        widget.resize(202, 152);
    }

    // The first paint builds the picture, the second shows it; in device pixels.
    QImage Shown()
    {
        widget.grab();
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    TestHostAdapter host;
    ThumbnailWidget widget;
};

} // namespace

TEST(NavigatorOnScaledScreen, SmallImageShowsOneImagePixelPerDevicePixel)
{
    Navigator n(60, 40);
    const QImage shown = n.Shown();
    ASSERT_EQ(shown.size(), QSize(404, 304));
    // Centred in 400 x 300: (170, 130), after the frame's 2 device pixels (172, 132). The red box
    // lies over the thumbnail's edge, so only its inside is compared; the host's scaling at equal
    // sizes may lose one level.
    for (int y = 3; y < 37; ++y)
        for (int x = 3; x < 57; ++x)
            ASSERT_LE(std::abs(qRed(shown.pixel(172 + x, 132 + y)) - Checker(x, y)), 1) << x << ", " << y;
    EXPECT_EQ(shown.pixel(160, 150), Grey);
    EXPECT_EQ(shown.pixel(244, 150), Grey);
    EXPECT_EQ(shown.pixel(200, 120), Grey);
    EXPECT_EQ(shown.pixel(200, 184), Grey);
}

TEST(NavigatorOnScaledScreen, RedBoxAndClicksMeetTheThumbnailInDevicePixels)
{
    // 4000 x 1000 in 400 x 300 device pixels: s = 10, a 400 x 100 thumbnail at (0, 100).
    Navigator n(4000, 1000);
    n.Shown();
    // Footprint (1000, 250, 2000, 500) times 0.1, moved by the thumbnail and the frame: device
    // (102, 127, 200, 50), logical (51, 63.5, 100, 25).
    n.widget.setCurrentRectangle(QRectF(1000, 250, 2000, 500));
    const QImage shown = n.widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(102, 150), Red);
    EXPECT_EQ(shown.pixel(302, 150), Red);
    EXPECT_EQ(shown.pixel(200, 127), Red);
    EXPECT_EQ(shown.pixel(200, 177), Red);
    EXPECT_NE(shown.pixel(200, 150), Red);
    EXPECT_NE(shown.pixel(94, 150), Red);

    // Logical contents point (50, 60) is device (100, 120): ((100 - 200) / 400 + 0.5,
    // (120 - 150) / 100 + 0.5).
    QSignalSpy recentred(&n.widget, &ThumbnailWidget::viewRecentered);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(51, 61), QPointF(), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&n.widget, &press);
    ASSERT_EQ(recentred.count(), 1);
    EXPECT_DOUBLE_EQ(recentred.at(0).at(0).toDouble(), 0.25);
    EXPECT_DOUBLE_EQ(recentred.at(0).at(1).toDouble(), 0.2);
}
