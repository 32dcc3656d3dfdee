#pragma once

#include "core/support/Stopwatch.h"
#include "tests/dialog/ViewFixture.h"

#include <QImage>
#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// One image pixel per device pixel at "1:1", shown with a one-pixel checkerboard of full contrast.
namespace checkerboard {

inline int Sample(int x, int y)
{
    return (x + y) % 2 ? 255 : 0;
}

// The pixel is exactly the grey level: at one image pixel per device pixel nothing scales it.
inline bool IsGrey(QRgb pixel, int grey)
{
    return qRed(pixel) == grey && qGreen(pixel) == grey && qBlue(pixel) == grey;
}

// Within one level of the grey: what a pixel that must show something else may not be.
inline bool NearGrey(QRgb pixel, int grey)
{
    return std::abs(qRed(pixel) - grey) <= 1 && std::abs(qGreen(pixel) - grey) <= 1 &&
           std::abs(qBlue(pixel) - grey) <= 1;
}

// Where image pixel 0 lies along one axis of the viewport (device pixels) at zoom 1: an image that
// fits is centred, a larger one starts with the first pixel of the visible part, rounded, but never
// so late that its last pixel falls short of the viewport's far edge.
inline int Origin(int imageSide, int viewportSide, double visibleStart)
{
    return imageSide <= viewportSide
               ? (viewportSide - imageSide) / 2
               : -std::min(static_cast<int>(std::floor(visibleStart + 0.5)), imageSide - viewportSide);
}

// Shows a width x height checkerboard at "1:1" in a view of the given size, scrolled to the image's
// bottom-right corner, with its last 30 columns painted 10 by the filter, and renders both passes.
// Every image pixel on screen must be in its own device pixel with its own sample: the checker at
// full contrast and the filtered columns where they belong, over the whole image when it fits and
// over the whole viewport otherwise.
inline void ExpectEveryPixelInItsOwnDevicePixel(int width, int height, QSize viewSize)
{
    std::int64_t now = 0;
    ViewRun v(width, height, viewSize);
    v.host.FillSource([](int x, int y, int) { return Sample(x, y); });
    const int filteredFrom = width - 30;
    v.host.SetFilterBounds(PixelRect(filteredFrom, 0, width, height));
    QSignalSpy shownParts(v.scene.get(), &Preview::CurrentRectangleChanged);
    v.view->ZoomOneToOne();
    ASSERT_EQ(v.Zoom(), 1.0);
    v.view->centerOn(width, height);
    v.RenderAll();
    // The progress bar has gone.
    v.scene->SetActivityClock(Stopwatch([&now] { return now; }, 1000));
    now = 500;
    const QImage shown = v.GrabViewport();
    ASSERT_FALSE(shownParts.isEmpty());
    const QRectF visible = shownParts.last().at(0).toRectF();
    const QPoint origin(Origin(width, shown.width(), visible.x()), Origin(height, shown.height(), visible.y()));

    const QRect imageOnScreen = QRect(origin, QSize(width, height)).intersected(shown.rect());
    const QSize expectedPart(std::min(width, shown.width()), std::min(height, shown.height()));
    EXPECT_EQ(imageOnScreen.size(), expectedPart);
    int wrong = 0;
    QPoint firstWrong;
    for (int y = imageOnScreen.top(); y <= imageOnScreen.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = imageOnScreen.left(); x <= imageOnScreen.right(); ++x) {
            const QPoint pixel = QPoint(x, y) - origin;
            const int expected = pixel.x() >= filteredFrom ? 10 : Sample(pixel.x(), pixel.y());
            if (!IsGrey(row[x], expected) && wrong++ == 0)
                firstWrong = pixel;
        }
    }
    EXPECT_EQ(wrong, 0) << "first at image pixel " << firstWrong.x() << ", " << firstWrong.y() << " of " << width
                        << " x " << height;
}

} // namespace checkerboard
