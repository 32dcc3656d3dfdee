// Windows kept on their screen: the rule on rectangles, and windows on the two offscreen screens of
// the tests ("A" 1024 x 768 at (0, 0), "B" 800 x 500 at (1024, 0)), whose frames are 2 pixels wide.
#include "gui/WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a QRect in failure messages as "x,y wxh". It sits at global scope beside QRect
// so that argument-dependent lookup finds it.
inline void PrintTo(const QRect& rect, std::ostream* out)
{
    *out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
}

namespace {

// One row: the window frame before fitting, the screen's available area, and the frame FittedFrame
// must return.
struct FitCase
{
    const char* name;
    QRect frame;
    QRect available;
    QRect fitted;
};

// A frame that is not inside the area is not nudged. It moves to the area's top-left, keeps each
// side that fits and cuts each side that does not. For example, 300 + 800 = 1100 passes 1024, so
// that frame goes to (0, 0) at 800 x 600, while 804 x 604 on an 800 x 600 area becomes exactly the
// area.
TEST(WindowFit, AFrameOutsideTheAreaGoesToItsTopLeftAndShrinksToIt)
{
    const QRect wide(0, 0, 1024, 768);
    const QRect small(0, 0, 800, 600);
    const QRect belowPanel(0, 27, 1024, 741);
    const QRect second(1024, 0, 800, 500);
    const FitCase cases[] = {
        {"inside", {100, 100, 800, 600}, wide, {100, 100, 800, 600}},
        {"filling the area", wide, wide, wide},
        {"first size on a small screen", {100, 100, 804, 604}, small, {0, 0, 800, 600}},
        {"taller than the area", {100, 100, 800, 600}, {0, 0, 800, 500}, {0, 0, 800, 500}},
        {"over the right edge, small enough", {300, 100, 800, 600}, wide, {0, 0, 800, 600}},
        {"above and left of the area", {-50, -20, 400, 300}, wide, {0, 0, 400, 300}},
        {"under a top panel", {100, 10, 800, 600}, belowPanel, {0, 27, 800, 600}},
        {"larger than the second screen", {1100, 50, 900, 600}, second, {1024, 0, 800, 500}},
        {"inside the second screen", {1030, 10, 500, 400}, second, {1030, 10, 500, 400}},
        {"wider only", {10, 10, 1200, 300}, wide, {0, 0, 1024, 300}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(FittedFrame(c.frame, c.available), c.fitted) << c.name;
}

QScreen* Screen(const char* name)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

TEST(WindowFit, AShownWindowTooLargeForItsScreenFillsItsAvailableArea)
{
    ASSERT_NE(Screen("B"), nullptr);
    QWidget window;
    window.resize(900, 600);
    window.move(1100, 50);
    FitWindowWhenShown(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(window.frameGeometry(), Screen("B")->availableGeometry());
    // The 900 x 600 window over B shrinks until its frame fills 800 x 500. With 2 pixels of frame
    // on each side, the client is 796 x 496.
    EXPECT_EQ(window.size(), QSize(796, 496));
}

TEST(WindowFit, AWindowThatFitsKeepsItsPlace)
{
    QWidget window;
    window.resize(300, 200);
    window.move(1200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // 300 x 200 at x 1200 lies within B (x 1024 to 1824, 500 high), so fitting must leave the
    // frame where the window system placed it.
    const QRect placed = window.frameGeometry();
    FitWindowToScreen(window);
    EXPECT_EQ(window.frameGeometry(), placed);
}

} // namespace
