// The curve chart with mouse events at positions worked out from its drawing and editing maps:
// a point (u, w) lies at (260u, 260(1 - w)) for the hit test, a click at (x, y) adds the point
// (x / 260, (260 - y) / 260), and the hover values at (x, y) are ((x - 2) / 256, (258 - y) / 256).
#include "controls/CurveCanvas.h"
#include "controls/CanvasBar.h"
#include "curves/CurveSet.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;
using Points = std::vector<std::pair<float, float>>;

// Six significant digits, so 0.25f logs as "0.25" and matches a signal's float whenever they agree
// to that precision.
std::string Number(float value)
{
    return QString::number(value, 'g', 6).toStdString();
}

// The log line for one mouseMoved signal, with the chart values and the two flags.
std::string Moved(float x, float y, bool selected, bool readOnly)
{
    return "moved " + Number(x) + " " + Number(y) + " " + (selected ? "selected" : "-") + " " +
           (readOnly ? "readonly" : "editable");
}

// The curve value of a channel holding exactly these points.
float CurveValue(const Points& points, float x)
{
    // A fresh set evaluated at x gives the value the canvas reports, without the test working out
    // the curve's shape itself.
    CurveSet curves;
    for (const auto& [px, py] : points)
        curves.SetPoint(0, px, py);
    return curves.EvaluateCurve(0, x);
}

class CurveCanvasTest : public ::testing::Test
{
protected:
    CurveCanvasTest()
    {
        // The turn is static state read through CanvasBar::IsFlipped. A bar made here and another
        // in the destructor keep one test's turn out of the other tests.
        CanvasBar resetsTheTurn;
        curves.Reset(CurveSet::AllChannels);
        canvas.model = &curves;
        connect("curve", &CurveCanvas::curveChanged);
        connect("undo", &CurveCanvas::AddUndoStep);
        QObject::connect(&canvas, &CurveCanvas::selectionChanged,
                         [this](bool selected) { log.push_back(selected ? "selection on" : "selection off"); });
        // Every signal the canvas sends is logged in order, so tests check both which signals come
        // and their sequence.
        QObject::connect(&canvas, &CurveCanvas::mouseMoved, [this](float x, float y, bool selected, bool readOnly) {
            log.push_back(Moved(x, y, selected, readOnly));
        });
        canvas.move(200, 200);
        canvas.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    }

    ~CurveCanvasTest() override { CanvasBar resetsTheTurn; }

    template <typename Signal>
    void connect(const char* text, Signal signal)
    {
        // The text is a string literal, so capturing the pointer keeps it valid for the fixture's
        // life.
        QObject::connect(&canvas, signal, [this, text] { log.push_back(text); });
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // A move carries no changing button. The held buttons tell a drag from a hover.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, canvas.mapToGlobal(at), button, held, Qt::NoModifier);
        // Sent straight to the canvas, so positions are in its own coordinates and no real cursor
        // or window routing is involved.
        QApplication::sendEvent(&canvas, &event);
    }
    void Press(QPoint at) { Send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void Drag(QPoint at) { Send(QEvent::MouseMove, at, Qt::LeftButton); }
    void Hover(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton); }
    void Release(QPoint at) { Send(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    Points Channel(int channel = 0) const
    {
        return Points(curves.channels[channel].begin(), curves.channels[channel].end());
    }

    void SetPoints(const Points& points, int channel = 0)
    {
        // Clearing first leaves exactly the given points, end points included.
        curves.channels[channel].clear();
        for (const auto& [x, y] : points)
            curves.SetPoint(channel, x, y);
    }

    Log TakeLog() { return std::exchange(log, {}); }

    CurveSet curves;
    CurveCanvas canvas {nullptr, false};
    Log log;
};

TEST_F(CurveCanvasTest, IsAFixedSquareOf260Pixels)
{
    EXPECT_EQ(canvas.minimumSize(), QSize(260, 260));
    EXPECT_EQ(canvas.maximumSize(), QSize(260, 260));
    EXPECT_TRUE(canvas.hasMouseTracking());
}

TEST_F(CurveCanvasTest, AClickOnAnEmptySpotAddsASelectedPointAndTheReleaseAsksForAnUndoStep)
{
    // (65, 91) maps to (65 / 260, 169 / 260), the new point (0.25, 0.65).
    Press({65, 91});
    const Points added = {{0.0f, 0.0f}, {0.25f, 0.65f}, {1.0f, 1.0f}};
    EXPECT_EQ(Channel(), added);
    EXPECT_EQ(curves.selectedX[0], 0.25f);
    EXPECT_EQ(TakeLog(), (Log {"selection on", "curve", Moved(0.25f, CurveValue(added, 0.25f), true, false)}));
    Release({65, 91});
    // The release asks for one undo step and reports the selection again.
    EXPECT_EQ(TakeLog(), (Log {"undo", "selection on"}));
}

TEST_F(CurveCanvasTest, AClickNearAPointGrabsItWithoutChangingTheCurve)
{
    // (3, 255) is within reach of (0, 0), drawn at (0, 260). (257, 3) is within reach of (1, 1),
    // drawn at (260, 0).
    for (const auto& [at, x] : {std::pair {QPoint(3, 255), 0.0f}, std::pair {QPoint(257, 3), 1.0f}}) {
        Press(at);
        EXPECT_EQ(curves.selectedX[0], x);
        EXPECT_EQ(TakeLog(), (Log {"selection on", Moved(x, x, true, false)}));
        Release(at);
        EXPECT_EQ(TakeLog(), (Log {"undo", "selection on"}));
    }
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
}

TEST_F(CurveCanvasTest, AClickOnAnEmptySpotOfAFullChannelDoesNothing)
{
    Points full;
    // Twenty-five points along the diagonal, at i / 24, fill the channel.
    for (int i = 0; i < 25; ++i)
        full.emplace_back(float(i) / 24.0f, float(i) / 24.0f);
    SetPoints(full);
    curves.SelectPoint(0, full[3].first);
    Press({200, 30}); // 21 pixels off the diagonal
    Release({200, 30});
    EXPECT_EQ(Channel(), full);
    EXPECT_EQ(curves.selectedX[0], full[3].first);
    EXPECT_EQ(TakeLog(), (Log {"selection on"}));
}

TEST_F(CurveCanvasTest, AClickStraightAboveAPointReplacesItsOutput)
{
    SetPoints({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    // x 130 gives input 0.5, the existing point's input, so y 26 replaces its output with 234 /
    // 260 = 0.9.
    Press({130, 26});
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {0.5f, 0.9f}, {1.0f, 1.0f}}));
    EXPECT_EQ(curves.selectedX[0], 0.5f);
}

TEST_F(CurveCanvasTest, AnInnerPointLeavesAtTheFirstMoveOutsideAndComesBackAtTheMouse)
{
    Press({65, 91});
    TakeLog();
    // Leaving below the chart removes the point and clears the selection. The move then reports
    // the hover values ((65 - 2) / 256, (258 - 270) / 256) as read-only.
    Drag({65, 270});
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(curves.selectedX[0], -1.0f);
    EXPECT_EQ(TakeLog(), (Log {"selection off", "curve", Moved(63.0f / 256.0f, -12.0f / 256.0f, false, true)}));
    Drag({65, 300});
    EXPECT_EQ(TakeLog(), (Log {Moved(63.0f / 256.0f, -42.0f / 256.0f, false, true)}));

    // Back inside, the point returns where the mouse is, at (130 / 260, 130 / 260).
    Drag({130, 130});
    const Points back = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}};
    EXPECT_EQ(Channel(), back);
    EXPECT_EQ(TakeLog(), (Log {Moved(0.5f, CurveValue(back, 0.5f), true, false), "curve", "selection on"}));
    Release({130, 130});
    EXPECT_EQ(TakeLog(), (Log {"undo", "selection on"}));
}

TEST_F(CurveCanvasTest, AnInnerPointReleasedOutsideWithoutAMoveThereIsRemovedAtTheRelease)
{
    Press({65, 91});
    TakeLog();
    // No move came while outside, so the removal happens at the release, and the release's undo
    // step follows it.
    Release({65, 280});
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(TakeLog(), (Log {"selection off", "curve", "undo"}));
}

TEST_F(CurveCanvasTest, AnEndPointDraggedOutStaysClampedIntoTheChart)
{
    Press({257, 3}); // grabs (1, 1) with the offsets (3, 3)
    TakeLog();
    Drag({300, -40});
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(TakeLog(), (Log {Moved(1.0f, 1.0f, true, false), "curve", "selection on"}));
    // With the x offset of 3, x 200 puts the input at 203 / 260. y -40 would be above 1, so the
    // output stays 1.
    Drag({200, -40});
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {203.0f / 260.0f, 1.0f}}));
    Release({200, -40});
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {203.0f / 260.0f, 1.0f}}));
    EXPECT_EQ(curves.selectedX[0], 203.0f / 260.0f);
}

TEST_F(CurveCanvasTest, ADragOntoAnotherPointsInputPushesTheCursorPastIt)
{
    SetPoints({{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
    Press({65, 91});
    // The real cursor is set too, because a drag blocked by another point's input moves it.
    QCursor::setPos(canvas.mapToGlobal(QPoint(100, 91)));
    Drag({100, 91});
    const Points moved = {{0.0f, 0.0f}, {100.0f / 260.0f, 0.65f}, {0.5f, 0.3f}, {1.0f, 1.0f}};
    EXPECT_EQ(Channel(), moved);
    TakeLog();

    // Input 130 / 260 is 0.5, the neighbour's input. The point stays at 100 / 260, the cursor is
    // put one pixel past at 131, and nothing is reported.
    QCursor::setPos(canvas.mapToGlobal(QPoint(130, 91)));
    Drag({130, 91});
    EXPECT_EQ(Channel(), moved);
    EXPECT_EQ(curves.selectedX[0], 100.0f / 260.0f);
    EXPECT_EQ(QCursor::pos(), canvas.mapToGlobal(QPoint(131, 91)));
    EXPECT_EQ(TakeLog(), Log {});

    QCursor::setPos(canvas.mapToGlobal(QPoint(140, 91)));
    Drag({140, 91}); // past the neighbour the point changes places with it
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {0.5f, 0.3f}, {140.0f / 260.0f, 0.65f}, {1.0f, 1.0f}}));
}

TEST_F(CurveCanvasTest, HoverAndLeaveReportTheMousePositionOnlyWithoutSelection)
{
    // (130, 130) gives ((130 - 2) / 256, (258 - 130) / 256) = (0.5, 0.5). (10, 300) gives (8 /
    // 256, -42 / 256), below the chart.
    Hover({130, 130});
    Hover({10, 300});
    EXPECT_EQ(TakeLog(), (Log {Moved(0.5f, 0.5f, true, true), Moved(8.0f / 256.0f, -42.0f / 256.0f, false, true)}));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&canvas, &leave);
    // Leaving reports -1 for both values.
    EXPECT_EQ(TakeLog(), (Log {Moved(-1.0f, -1.0f, false, true)}));

    // With a point selected, hovering and leaving report nothing.
    curves.SelectPoint(0, 1.0f);
    Hover({130, 130});
    QApplication::sendEvent(&canvas, &leave);
    EXPECT_EQ(TakeLog(), Log {});
}

TEST_F(CurveCanvasTest, TheTurnedChartIsEditedWithBothAxesReversed)
{
    CanvasBar bar;
    // A left release on the bar turns the chart. The same click at the end turns it back, so later
    // tests start unturned.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&bar, &click);
    ASSERT_TRUE(CanvasBar::IsFlipped());

    Press({257, 3}); // near the top right corner: input 0, output 0
    EXPECT_EQ(curves.selectedX[0], 0.0f);
    Release({257, 3});
    Press({3, 257});
    EXPECT_EQ(curves.selectedX[0], 1.0f);
    Release({3, 257});
    // Turned, a canvas point (x, y) is edited as (259 - x, 259 - y), so (194, 168) becomes (65,
    // 91) and (257, 3) lies near input 0.
    Press({194, 168}); // the editing position (65, 91)
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {0.25f, 0.65f}, {1.0f, 1.0f}}));
    Release({194, 168});
    curves.SelectPoint(0, -1.0f);
    TakeLog();
    Hover({129, 129});
    Hover({100, 200});
    // (129, 129) is edited as (130, 130), giving 0.5 both ways. (100, 200) is edited as (159, 59),
    // giving (157 / 256, 199 / 256).
    EXPECT_EQ(TakeLog(), (Log {Moved(0.5f, 0.5f, true, true), Moved(157.0f / 256.0f, 199.0f / 256.0f, true, true)}));

    QApplication::sendEvent(&bar, &click);
    EXPECT_FALSE(CanvasBar::IsFlipped());
}

TEST_F(CurveCanvasTest, ToolTipsTellWhetherTheMouseIsOnAPoint)
{
    const std::pair<QPoint, const char*> cases[] = {
        {{257, 3}, "Drag this point to reposition it or to remove it from the curve"},
        {{130, 130}, "Add or remove control points to shape the custom curve"},
    };
    for (const auto& [at, text] : cases) {
        // The canvas handles the tool tip event itself, and the text depends on whether a point is
        // within reach.
        QHelpEvent help(QEvent::ToolTip, at, canvas.mapToGlobal(at));
        EXPECT_TRUE(QApplication::sendEvent(&canvas, &help));
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(text));
    }
    // Hides the tool tip so it doesn't stay up into later tests.
    QToolTip::hideText();
}

TEST_F(CurveCanvasTest, TypedInputsAreCorrectedOffTakenInputsOrRefused)
{
    struct Case
    {
        const char* name;
        Points start;
        float selected;
        double typed;
        Points expected;
        float movedTo;
        bool corrected; // the corrected values go back to the fields
    };
    // Typed values are percentages of the input, so 40 becomes 0.4. Below 0 is clamped to 0.01,
    // just past the 0 end point. An input that another point holds moves to the next free
    // hundredth above, or below when that is taken too. Each such correction is sent back to the
    // fields.
    const Case cases[] = {
        {"below 0",
         {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}},
         0.5f,
         -5.0,
         {{0.0f, 0.0f}, {0.01f, 0.3f}, {1.0f, 1.0f}},
         0.01f,
         true},
        {"plain",
         {{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}},
         0.5f,
         40.0,
         {{0.0f, 0.0f}, {0.4f, 0.3f}, {1.0f, 1.0f}},
         0.4f,
         false},
        {"taken: one above",
         {{0.0f, 0.0f}, {0.3f, 0.2f}, {0.51f, 0.4f}, {1.0f, 1.0f}},
         0.3f,
         51.0,
         {{0.0f, 0.0f}, {0.51f, 0.4f}, {0.52f, 0.2f}, {1.0f, 1.0f}},
         0.52f,
         true},
        {"taken: one below",
         {{0.0f, 0.0f}, {0.3f, 0.2f}, {0.51f, 0.4f}, {0.52f, 0.6f}, {1.0f, 1.0f}},
         0.3f,
         51.0,
         {{0.0f, 0.0f}, {0.5f, 0.2f}, {0.51f, 0.4f}, {0.52f, 0.6f}, {1.0f, 1.0f}},
         0.5f,
         true},
    };
    for (const Case& c : cases) {
        SetPoints(c.start);
        curves.SelectPoint(0, c.selected);
        TakeLog();
        canvas.changeInput(c.typed);
        EXPECT_EQ(Channel(), c.expected) << c.name;
        EXPECT_EQ(curves.selectedX[0], c.movedTo) << c.name;
        Log expected;
        if (c.corrected)
            expected.push_back(Moved(c.movedTo, CurveValue(c.expected, c.movedTo), true, false));
        expected.push_back("curve");
        EXPECT_EQ(TakeLog(), expected) << c.name;
    }

    // Both neighbours taken: the point's own values go back to the fields.
    SetPoints({{0.0f, 0.0f}, {0.01f, 0.1f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
    curves.SelectPoint(0, 0.5f);
    // 0 is taken by the end point and 0.01 by its neighbour, so nothing moves.
    canvas.changeInput(0.0);
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {0.01f, 0.1f}, {0.5f, 0.3f}, {1.0f, 1.0f}}));
    EXPECT_EQ(TakeLog(), (Log {Moved(0.5f, 0.3f, true, false)}));

    // Clamped onto the selected input itself: only the field is corrected.
    curves.SelectPoint(0, 1.0f);
    // 150 clamps to 1, the selected end point's own input, so the point stays and only the fields
    // are told.
    canvas.changeInput(150.0);
    EXPECT_EQ(TakeLog(), (Log {Moved(1.0f, 1.0f, true, false)}));
    curves.SelectPoint(0, -1.0f);
    // Without a selection, both typed values are ignored.
    canvas.changeInput(20.0);
    canvas.changeOutput(20.0);
    EXPECT_EQ(TakeLog(), Log {});
}

TEST_F(CurveCanvasTest, TypedOutputsAreClampedAndTheClampReported)
{
    SetPoints({{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
    curves.SelectPoint(0, 0.5f);
    TakeLog();
    // 40 sets the output to 0.4 with no correction. 120 is clamped to 1, and the clamped value
    // goes back to the fields.
    canvas.changeOutput(40.0);
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {0.5f, 0.4f}, {1.0f, 1.0f}}));
    EXPECT_EQ(TakeLog(), (Log {"curve"}));
    canvas.changeOutput(120.0);
    const Points clamped = {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}};
    EXPECT_EQ(Channel(), clamped);
    EXPECT_EQ(curves.selectedX[0], 0.5f);
    EXPECT_EQ(TakeLog(), (Log {Moved(0.5f, CurveValue(clamped, 0.5f), true, false), "curve"}));
}

TEST_F(CurveCanvasTest, DeleteRemovesAnInnerPointAndOnATwoPointChannelStillReports)
{
    SetPoints({{0.0f, 0.0f}, {0.5f, 0.3f}, {1.0f, 1.0f}});
    curves.SelectPoint(0, 0.5f);
    TakeLog();
    canvas.deleteSelectedPoint();
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(TakeLog(), (Log {"selection off", "curve", "undo"}));

    curves.SelectPoint(0, 1.0f);
    // The end point is not removed from the two-point channel, yet the same three signals come.
    canvas.deleteSelectedPoint();
    EXPECT_EQ(Channel(), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(TakeLog(), (Log {"selection off", "curve", "undo"}));
    curves.SelectPoint(0, -1.0f);
    // Nothing is selected, so nothing happens.
    canvas.deleteSelectedPoint();
    EXPECT_EQ(TakeLog(), Log {});
}

TEST_F(CurveCanvasTest, ChangedColourCurvesShowBehindTheMasterCurveOnlyInTheRgbView)
{
    // A red curve at output 0 runs along the chart's pixel row 258, between the frames.
    SetPoints({{0.0f, 0.0f}, {1.0f, 0.0f}}, 1);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(canvas.grab().toImage().pixel(100, 258), red);
    // Pixel (66, 100) lies on a grid line in the chart's light grey.
    EXPECT_EQ(canvas.grab().toImage().pixel(66, 100), qRgb(205, 205, 205)); // grid line

    CurveCanvas single(nullptr, true);
    single.model = &curves;
    single.resize(260, 260);
    // The canvas made with true does not draw the red curve at that pixel.
    EXPECT_NE(single.grab().toImage().pixel(100, 258), red);

    // In the view of channel 2, the red curve is not drawn.
    canvas.channel = 2;
    EXPECT_NE(canvas.grab().toImage().pixel(100, 258), red);
}

} // namespace
