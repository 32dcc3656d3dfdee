/*
 * Tests the colour pick button against two windows: a graphics view with known red and blue
 * halves, drawn like the preview, and another window with a button. A click on the pick button
 * starts a pick with a 16 by 16 override cursor and ChangeShowOriginal(true). A left release over
 * the view ends it with colorSelected(level, colour) and ChangeShowOriginal(false). A release
 * anywhere else ends it without a colour. The last test runs the same pick through the tone curve
 * control's pure white button.
 */
#include "controls/ColorPickButton.h"
#include "tests/controls/ToneCurveFixture.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPushButton>
#include <QSignalSpy>

#include <tuple>

namespace {

// A graphics view whose left half shows red (200, 30, 40) and right half blue (20, 60, 220), as
// the preview shows its image.
class KnownPreview : public QGraphicsView
{
public:
    KnownPreview()
    {
        // The scene rect matches the view's 200 by 100 size. With no frame or scroll bars, view
        // pixel (x, y) shows scene point (x, y), so x below 100 is red and 100 or more is blue.
        scene.setSceneRect(0, 0, 200, 100);
        scene.addRect(0, 0, 100, 100, Qt::NoPen, QColor(200, 30, 40));
        scene.addRect(100, 0, 100, 100, Qt::NoPen, QColor(20, 60, 220));
        setScene(&scene);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setGeometry(100, 300, 200, 100);
    }

    QGraphicsScene scene;
};

// A window with a button that counts the presses and moves it sees.
class OtherWindow : public QWidget
{
public:
    OtherWindow()
        : button(new QPushButton(QStringLiteral("Press"), this))
    {
        setGeometry(400, 300, 200, 100);
        button->setGeometry(10, 10, 80, 30);
        // Mouse tracking makes plain moves reach mouseMoveEvent, so a zero count shows the pick
        // swallowed them.
        setMouseTracking(true);
    }

    void mousePressEvent(QMouseEvent*) override { ++mouseEvents; }
    void mouseMoveEvent(QMouseEvent*) override { ++mouseEvents; }

    QPushButton* button;
    int mouseEvents = 0;
};

class ColorPickButtons : public ControlsTest
{
protected:
    ColorPickButtons()
    {
        preview.show();
        other.show();
        // Releases are sent to these windows' handles, so both must be exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
    }

    void ReleaseOn(QWidget* window, QPoint at)
    {
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    }

    KnownPreview preview;
    OtherWindow other;
};

TEST_F(ColorPickButtons, AReleaseOverThePreviewReportsItsColourWithTheLevel)
{
    // Each level is reported back unchanged. (50, 50) and (10, 90) fall in the red half, and (150,
    // 20) in the blue.
    for (const auto& [level, at, colour] :
         {std::tuple {-1, QPoint(50, 50), qRgb(200, 30, 40)}, std::tuple {0, QPoint(150, 20), qRgb(20, 60, 220)},
          std::tuple {1, QPoint(10, 90), qRgb(200, 30, 40)}}) {
        ColorPickButton button(nullptr, level);
        QSignalSpy originals(&button, &ColorPickButton::ChangeShowOriginal);
        QSignalSpy picked(&button, &ColorPickButton::colorSelected);
        button.click();
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(0, 15));
        EXPECT_EQ(QApplication::overrideCursor()->pixmap().size(), QSize(16, 16));
        ReleaseOn(&preview, at);
        ASSERT_EQ(picked.count(), 1) << level;
        EXPECT_EQ(picked[0][0].toInt(), level);
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(picked[0][1].value<QRgb>() & 0xFFFFFF, colour & 0xFFFFFF) << level;
        EXPECT_EQ(originals.count(), 2);
        EXPECT_TRUE(originals[0][0].toBool());
        EXPECT_FALSE(originals[1][0].toBool());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(ColorPickButtons, DuringAPickPressesMovesAndKeysReachNoWidgetAndOnlyAReleaseEndsIt)
{
    ColorPickButton button(nullptr, 1);
    QSignalSpy originals(&button, &ColorPickButton::ChangeShowOriginal);
    QSignalSpy picked(&button, &ColorPickButton::colorSelected);
    QSignalSpy clicks(other.button, &QPushButton::clicked);
    button.click();
    // During the pick, the press reaches neither the button nor the window's own handlers, and
    // Escape and Return do not end it.
    QTest::mousePress(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_FALSE(other.button->isDown());
    QTest::mouseMove(other.windowHandle(), QPoint(150, 50));
    QTest::mousePress(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 50));
    EXPECT_EQ(other.mouseEvents, 0);
    QTest::keyClick(other.windowHandle(), Qt::Key_Escape);
    QTest::keyClick(other.windowHandle(), Qt::Key_Return);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(originals.count(), 1);

    ReleaseOn(&other, QPoint(20, 20)); // ends the pick over another window: no colour
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(originals.count(), 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(clicks.count(), 1); // the event filter is gone
    QTest::mouseClick(preview.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(picked.count(), 0);
    EXPECT_EQ(originals.count(), 2);
}

TEST_F(ColorPickButtons, TheToneCurveControlTakesAPickFromThePreview)
{
    // The preview's right edge is at x 299, so the dialog starts at 319 and cannot cover the point
    // the release is sent to.
    dialog.move(preview.geometry().right() + 20, 0); // leaves the preview uncovered
    ToneCurveControl* control = Add(new ToneCurveControl);
    QSignalSpy originals(control, SIGNAL(ChangeShowOriginal(bool)));
    const char* tip = "Click to select a point in the preview window that will become pure white";
    // Clicks only the button with the pure white tip.
    for (ColorPickButton* button : control->findChildren<ColorPickButton*>())
        if (button->toolTip() == QLatin1String(tip))
            button->click();
    ReleaseOn(&preview, QPoint(150, 20)); // blue (20, 60, 220)
    // The blue pixel's channels 20, 60 and 220 over 255 give 0.0784314, 0.235294 and 0.862745.
    // These are the inputs each channel curve now maps to output 1, followed by one undo step.
    EXPECT_EQ(dialog.TakeLog(), (Log {IdentityLog[0], "CEre=QString:RedCurve: 2 0 0 0 0 0 0 0.0784314 1",
                                      "CEgr=QString:GreenCurve: 2 0 0 0 0 0 0 0.235294 1",
                                      "CEbl=QString:BlueCurve: 2 0 0 0 0 0 0 0.862745 1", "undo"}));
    // The tone curve control passes on the button's show-original start and end.
    EXPECT_EQ(originals.count(), 2);
}

} // namespace
