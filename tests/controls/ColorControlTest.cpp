/*
 * Tests the colour control for the key TSco: its drop-down menu, the colours its choices and its
 * swatch report, the six-entry history kept in the ColorHistory settings group, the icons it draws
 * and the eyedropper. A swatch click asks the test host for a colour and gets its pickAnswer. Each
 * fixture empties ColorHistory first, so every history entry starts grey (192, 192, 192). Tests
 * then compare the middles of the entries' icons and the stored texts.
 */
#include "controls/ColorControl.h"
#include "controls/ColorControlSwatch.h"
#include "core/parameters/FourCharCode.h"
#include "tests/controls/ControlsFixture.h"

#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The log names this key as "TSco", the four characters KeyText gives back.
constexpr int TestKey = FourCharCode("TSco");

// Texts as ToText writes them, trailing space included. Grey is what empty history entries and an
// empty loaded text show.
const std::string Grey = "RGB: 192 192 192 ";
const std::string Red = "RGB: 255 0 0 ";

// Only the first three components are set. The swatch tests make the host answer picks with this
// colour.
HostColor HostRgb(int r, int g, int b)
{
    HostColor colour;
    colour.components[0] = r;
    colour.components[1] = g;
    colour.components[2] = b;
    return colour;
}

// The colour in the middle of an icon or pixmap.
QRgb Middle(const QPixmap& pixmap)
{
    // (8, 8) is the centre of the 16 by 16 pixmaps the tests take.
    return pixmap.toImage().pixel(8, 8);
}

class ColorControls : public ControlsTest
{
protected:
    // QSettings outlives each test, so the stored history is removed before any control reads it.
    ColorControls() { QSettings().remove(QStringLiteral("ColorHistory")); }

    ColorControl* AddColor(bool showEyedropper = true)
    {
        return Add(
            new ColorControl(TestKey, QStringLiteral("Tint"), QStringLiteral("Colour of the tint"), showEyedropper));
    }

    static QList<QAction*> MenuOf(ColorControl* control)
    {
        // The control's menu hangs on its tool button, found by object name. The actions come in
        // menu order, separators included.
        return control->findChild<QToolButton*>(QStringLiteral("colorControlButton"))->menu()->actions();
    }

    // Returns null when no action has the text, which the test for a control without an eyedropper
    // relies on.
    static QAction* Entry(ColorControl* control, const QString& text)
    {
        for (QAction* action : MenuOf(control))
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // The middle colours of the six history entries' icons.
    static std::vector<QRgb> HistoryIcons(ColorControl* control)
    {
        std::vector<QRgb> colours;
        // The entries are named "History 0" to "History 5", newest first as the pick tests show.
        for (int index = 0; index < 6; ++index)
            colours.push_back(Middle(Entry(control, QStringLiteral("History %1").arg(index))->icon().pixmap(16, 16)));
        return colours;
    }

    void ClickSwatch(ColorControl* control)
    {
        auto* swatch = control->findChild<ColorControlSwatch*>();
        // Clicks through the dialog's window at (10, 10) inside the swatch, so the press is routed
        // as a real one would be.
        QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(swatch, QPoint(10, 10)));
    }

    // Reads back every key of the ColorHistory group as "key=text". The group only holds data once
    // a control has written it.
    static std::vector<std::string> Stored()
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("ColorHistory"));
        std::vector<std::string> texts;
        for (const QString& key : settings.childKeys())
            texts.push_back(key.toStdString() + "=" + settings.value(key).toString().toStdString());
        return texts;
    }
};

TEST_F(ColorControls, MenuHoldsTheHostColoursBlackWhiteAndSixGreyHistoryEntriesFromAnEmptyStore)
{
    ColorControl* control = AddColor();
    QStringList texts;
    for (QAction* action : MenuOf(control))
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // With the eyedropper the menu starts with it, then the two host colours, black and white,
    // then the six history entries, parted by separators.
    EXPECT_EQ(texts, QStringList({"Eyedropper", "-", "Foreground Color", "Background Color", "-", "Black", "White", "-",
                                  "History 0", "History 1", "History 2", "History 3", "History 4", "History 5"}));
    EXPECT_EQ(HistoryIcons(control), std::vector<QRgb>(6, qRgb(192, 192, 192)));
    // The test host's foreground colour shows as grey 170 in its icon.
    EXPECT_EQ(Middle(Entry(control, QStringLiteral("Foreground Color"))->icon().pixmap(16, 16)), qRgb(170, 170, 170));
    EXPECT_EQ(control->toolTip(), QStringLiteral("Colour of the tint"));

    ColorControl* withoutEyedropper = AddColor(false);
    // Without the eyedropper the menu opens with the separator that would otherwise follow it.
    EXPECT_TRUE(MenuOf(withoutEyedropper).first()->isSeparator());
    EXPECT_EQ(Entry(withoutEyedropper, QStringLiteral("Eyedropper")), nullptr);
}

TEST_F(ColorControls, MenuChoicesReportTheirColourAndOneUndoStepWithoutTouchingTheHistory)
{
    ColorControl* control = AddColor();
    const std::pair<const char*, std::string> choices[] = {
        {"Foreground Color", "RGB: 170 170 170 "},
        {"Background Color", "RGB: 85 85 85 "},
        {"Black", "RGB: 0 0 0 "},
        {"White", "RGB: 255 255 255 "},
        {"History 3", Grey},
    };
    // Each choice reports its colour and one undo step. None of them, not even a history entry,
    // changes the history.
    for (const auto& [text, value] : choices) {
        Entry(control, QString::fromLatin1(text))->trigger();
        EXPECT_EQ(dialog.TakeLog(), (Log {"TSco=QString:" + value, "undo"})) << text;
        EXPECT_EQ(control->GetColor().ToText().toStdString(), value);
    }
    EXPECT_EQ(HistoryIcons(control), std::vector<QRgb>(6, qRgb(192, 192, 192)));
}

TEST_F(ColorControls, SwatchPicksEnterTheHistoryEvenWhenEqualAndACancelledPickReportsNothing)
{
    ColorControl* control = AddColor();
    // With no pickAnswer set, the pick is cancelled and nothing is logged.
    ClickSwatch(control);
    EXPECT_EQ(dialog.TakeLog(), Log {});

    host.pickAnswer = HostRgb(255, 0, 0);
    ClickSwatch(control);
    ClickSwatch(control);
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSco=QString:" + Red, "undo", "TSco=QString:" + Red, "undo"}));
    const QRgb grey = qRgb(192, 192, 192);
    const QRgb red = qRgb(255, 0, 0);
    // Both red picks entered the history even though they are equal, pushing two greys off the
    // front.
    EXPECT_EQ(HistoryIcons(control), (std::vector<QRgb> {red, red, grey, grey, grey, grey}));

    // Menu choices leave the history as the picks made it.
    Entry(control, QStringLiteral("Black"))->trigger();
    Entry(control, QStringLiteral("History 1"))->trigger();
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSco=QString:RGB: 0 0 0 ", "undo", "TSco=QString:" + Red, "undo"}));
    EXPECT_EQ(HistoryIcons(control), (std::vector<QRgb> {red, red, grey, grey, grey, grey}));
}

TEST_F(ColorControls, LoadedTextsAreShownSilently)
{
    ColorControl* control = AddColor();
    ParameterMap map;
    map.insert(TestKey, QStringLiteral("RGB: 1 2 3 "));
    // A key of another control in the same map is ignored. An empty text sets the control back to
    // grey, and loading logs nothing.
    map.insert(FourCharCode("TSot"), QStringLiteral("RGB: 9 9 9 "));
    dialog.Push(map);
    EXPECT_EQ(control->GetColor().ToText(), QStringLiteral("RGB: 1 2 3 "));
    map.insert(TestKey, QString());
    dialog.Push(map);
    EXPECT_EQ(control->GetColor().ToText().toStdString(), Grey);
    EXPECT_EQ(dialog.TakeLog(), Log {});
}

TEST_F(ColorControls, HistoryIsWrittenWhenTheLastOfTwoLiveControlsDies)
{
    host.pickAnswer = HostRgb(255, 0, 0);
    // Both orders of deletion are tried. The history reaches the store only when the second of the
    // two live controls is deleted.
    for (const bool firstDiesFirst : {true, false}) {
        QSettings().remove(QStringLiteral("ColorHistory"));
        ColorControl* first = AddColor();
        ColorControl* second = AddColor(false);
        ClickSwatch(first);
        delete (firstDiesFirst ? first : second);
        EXPECT_EQ(Stored(), std::vector<std::string> {});
        delete (firstDiesFirst ? second : first);
        const std::string red = "0=" + Red;
        EXPECT_EQ(Stored(),
                  (std::vector<std::string> {red, "1=" + Grey, "2=" + Grey, "3=" + Grey, "4=" + Grey, "5=" + Grey}));
    }
    // A control made afterwards reads the stored history, so its first entry is the red pick.
    ColorControl* next = AddColor();
    EXPECT_EQ(HistoryIcons(next).front(), qRgb(255, 0, 0));
}

TEST_F(ColorControls, IconsFrameTheColourInWhiteAndBlack)
{
    // From the outside in, the 16 by 16 icon has a one-pixel black ring, a one-pixel white ring,
    // and the colour from 2 to 13.
    const QImage icon = ColorControl::MakeColorIcon(QMColor(10, 20, 30)).pixmap(16, 16).toImage();
    EXPECT_EQ(icon.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(icon.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(icon.pixel(2, 2), qRgb(10, 20, 30));
    EXPECT_EQ(icon.pixel(13, 13), qRgb(10, 20, 30));
    EXPECT_EQ(icon.pixel(14, 14), qRgb(255, 255, 255));
    EXPECT_EQ(icon.pixel(15, 15), qRgb(0, 0, 0));
}

TEST_F(ColorControls, DisabledSwatchShowsOnlyALightGreyFrame)
{
    ColorControl* control = AddColor();
    auto* swatch = control->findChild<ColorControlSwatch*>();
    swatch->SetColor(QMColor(255, 0, 0));
    QImage shown = swatch->grab().toImage();
    // Enabled, the swatch has a black outer pixel, a frame inside it that isn't the colour, and
    // the colour at (10, 10).
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_NE(shown.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 0, 0));

    control->setEnabled(false);
    shown = swatch->grab().toImage();
    // Disabled, the corners at (0, 0) and (30, 22) are light grey, and row 10 shows no red
    // anywhere from x 1 to 29.
    EXPECT_EQ(shown.pixel(0, 0), QColor(Qt::lightGray).rgb());
    EXPECT_EQ(shown.pixel(30, 22), QColor(Qt::lightGray).rgb());
    for (int x = 1; x < 30; ++x)
        ASSERT_NE(shown.pixel(x, 10), qRgb(255, 0, 0)) << x;
}

// A window whose left half is red and right half blue, with a button in the blue half.
class KnownColours : public QWidget
{
public:
    // Placed at (100, 400), 200 by 100, with the button spanning x 150 to 189 inside the blue
    // half.
    KnownColours()
        : button(new QPushButton(QStringLiteral("Press"), this))
    {
        setGeometry(100, 400, 200, 100);
        button->setGeometry(150, 10, 40, 20);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, 100, 100, Qt::red);
        painter.fillRect(100, 0, 100, 100, Qt::blue);
    }

    QPushButton* button;
};

TEST_F(ColorControls, EyedropperSwallowsPressesFollowsTheMouseAndTakesTheColourAtTheRelease)
{
    ColorControl* control = AddColor();
    KnownColours window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(window.button, &QPushButton::clicked);

    // Triggering the eyedropper sets an application override cursor. The press at (160, 20), on
    // the button, must not reach the button.
    Entry(control, QStringLiteral("Eyedropper"))->trigger();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(0, 15));
    QWindow* target = window.windowHandle();
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(160, 20));
    // Moving into the red half shows red in the control at once but logs nothing until the
    // release.
    QTest::mouseMove(target, QPoint(50, 50));
    EXPECT_EQ(control->GetColor().ToText().toStdString(), Red);
    EXPECT_EQ(dialog.TakeLog(), Log {});

    // The release over blue takes that colour: one value and one undo step, a new first history
    // entry, and the cursor restored. The button never registered a click.
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(160, 80));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(window.button->isDown());
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSco=QString:RGB: 0 0 255 ", "undo"}));
    EXPECT_EQ(control->GetColor().ToText(), QStringLiteral("RGB: 0 0 255 "));
    EXPECT_EQ(HistoryIcons(control).front(), qRgb(0, 0, 255));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // After the pick the window gets mouse clicks again.
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(160, 20));
    EXPECT_EQ(clicks.count(), 1);
}

} // namespace
