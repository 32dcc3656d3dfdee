// Runs on a real X display (started by xvfb-run): the eyedropper reads the pixel from the screen.
#include "controls/ColorControl.h"
#include "controls/ColorPickButton.h"
#include "core/parameters/FourCharCode.h"
#include "tests/controls/ControlsFixture.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The four characters that start this test's log entries.
constexpr int TestKey = FourCharCode("TSxd");

// Waits until the screen shows the colour at the widget's point: the X server, another process, has
// drawn the window.
bool ScreenShows(const QWidget& widget, QPoint at, const QColor& colour)
{
    // grabWindow with window 0 grabs from the whole screen in screen coordinates, so the widget's
    // point is mapped to global coordinates.
    const QPoint global = widget.mapToGlobal(at);
    // Polls with WaitUntil until the pixel matches, and returns WaitUntil's result.
    return velarix::test::WaitUntil([&] {
        // A grab of one pixel, at the global point.
        const QImage shown = widget.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage();
        return QColor(shown.pixel(0, 0)) == colour;
    });
}

// A window painted in one known colour.
class OneColour : public QWidget
{
public:
    // At (300, 300) and 120×80, so the point (60, 40) is the window's centre.
    OneColour() { setGeometry(300, 300, 120, 80); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(12, 200, 99)); }
};

TEST_F(ControlsTest, EyedropperTakesTheColourOfAWindowFromTheScreen)
{
    // The tests need screen grabs from an X server, so they stop on any other platform.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto* control = Add(new ColorControl(TestKey, QStringLiteral("Tint"), QString(), true));
    OneColour window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, velarix::test::WaitLimitMilliseconds));
    ASSERT_TRUE(ScreenShows(window, QPoint(60, 40), QColor(12, 200, 99)));

    QMenu* menu = control->findChild<QToolButton*>(QStringLiteral("colorControlButton"))->menu();
    // Triggering the first action of the colour button's menu starts the pick. Moving over the
    // window updates the colour at once, and the release commits it with one undo entry.
    menu->actions().first()->trigger();
    QTest::mouseMove(window.windowHandle(), QPoint(60, 40));
    EXPECT_EQ(control->GetColor().ToText(), QStringLiteral("RGB: 12 200 99 "));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSxd=QString:RGB: 12 200 99 ", "undo"}));
}

TEST_F(ControlsTest, CurveEyedropperTakesThePreviewColourFromTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QGraphicsScene scene(0, 0, 120, 80);
    scene.setBackgroundBrush(QColor(70, 140, 210));
    QGraphicsView preview(&scene);
    preview.setGeometry(300, 300, 120, 80);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview, velarix::test::WaitLimitMilliseconds));
    ASSERT_TRUE(ScreenShows(preview, QPoint(60, 40), QColor(70, 140, 210)));

    // An eyedropper for level 0. Its colorSelected signal carries the level first and the QRgb
    // second.
    ColorPickButton button(nullptr, 0);
    QSignalSpy picked(&button, &ColorPickButton::colorSelected);
    button.click();
    // The pick sets an override cursor, and the release removes it again.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    QTest::mouseRelease(preview.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked[0][0].toInt(), 0);
    EXPECT_EQ(QColor(picked[0][1].value<QRgb>()), QColor(70, 140, 210));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
