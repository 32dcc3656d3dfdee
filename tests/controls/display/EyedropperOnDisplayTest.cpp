// Runs on a real X display (started by xvfb-run): the eyedropper reads the pixel from the screen.
#include "controls/ColorControl.h"
#include "core/parameters/FourCharCode.h"
#include "tests/controls/ControlsFixture.h"

#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr int TestKey = FourCharCode("TSxd");

// A window painted in one known colour.
class OneColour : public QWidget
{
public:
    OneColour() { setGeometry(300, 300, 120, 80); }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(12, 200, 99)); }
};

TEST_F(ControlsTest, EyedropperTakesTheColourOfAWindowFromTheScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto* control = Add(new ColorControl(TestKey, QStringLiteral("Tint"), QString(), true));
    OneColour window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200); // the X server has drawn the window

    QMenu* menu = control->findChild<QToolButton*>(QStringLiteral("colorControlButton"))->menu();
    menu->actions().first()->trigger();
    QTest::mouseMove(window.windowHandle(), QPoint(60, 40));
    EXPECT_EQ(control->GetColor().ToText(), QStringLiteral("RGB: 12 200 99 "));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSxd=QString:RGB: 12 200 99 ", "undo"}));
}

} // namespace
