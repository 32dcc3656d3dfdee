// The curve chart on a screen of device pixel ratio 2: curve positions lie on the device pixel
// grid, so a curve whose chart position falls between two logical pixels is drawn between them.
#include "controls/CurveCanvas.h"
#include "curves/CurveSet.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// A chart of 520 x 520 device pixels with flat curves: the master at output 0.25 (edited, 2 logical
// pixels wide) and red at output 0.5 (behind it, one device pixel wide).
QImage FlatCurves()
{
    CurveSet curves;
    curves.Reset(CurveSet::AllChannels);
    for (const auto& [channel, output] : {std::pair {0, 0.25f}, std::pair {1, 0.5f}}) {
        curves.channels[channel].clear();
        curves.SetPoint(channel, 0.0f, output);
        curves.SetPoint(channel, 1.0f, output);
    }
    CurveCanvas canvas(nullptr, false);
    canvas.model = &curves;
    canvas.channel = 0;
    return canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(CurveChartOnScaledScreen, CurvesLieOnTheDevicePixelGrid)
{
    const QImage chart = FlatCurves();
    ASSERT_EQ(chart.size(), QSize(520, 520));
    const int x = 200;
    // Red: 258.5 - 256 * 0.5 = 130.5 logical, device row 261 (a whole logical pixel would be 260).
    EXPECT_EQ(chart.pixel(x, 261), qRgb(255, 0, 0));
    EXPECT_NE(chart.pixel(x, 260), qRgb(255, 0, 0));
    EXPECT_NE(chart.pixel(x, 262), qRgb(255, 0, 0));
    // Master: 258.5 - 256 * 0.25 = 194.5 logical, device row 389; the pen of 4 device pixels covers
    // rows 387 to 390.
    for (int y = 387; y <= 390; ++y)
        EXPECT_EQ(chart.pixel(x, y), qRgb(0, 0, 0)) << y;
    EXPECT_NE(chart.pixel(x, 386), qRgb(0, 0, 0));
    EXPECT_NE(chart.pixel(x, 391), qRgb(0, 0, 0));
}
