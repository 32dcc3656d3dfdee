/*
 * Tests ToneCurveControl through the ToneCurveTest fixture: its channel choice, eyedroppers,
 * canvas, tone sliders, point fields and delete button, in colour and in monochrome runs. Each
 * channel's curve travels as a text under its own key. The text gives a curve name, a point count,
 * four tone values (the second is contrast, the third shadows, the fourth highlights), then x and
 * y for each point. Loading a text through Push changes the curves without logging. Clicks,
 * sliders, picks and Reset log the new texts, and the tests then count the "undo" entries.
 */
#include "controls/ChannelItemDelegate.h"
#include "core/parameters/FourCharCode.h"
#include "tests/controls/ToneCurveFixture.h"

#include <QPainter>
#include <QSignalSpy>
#include <QSlider>

namespace {

using Points = std::vector<std::pair<float, float>>;

// Channel 0 is the master curve, and 1 to 3 are red, green and blue, in the order of the channel
// choice. Copying the points into a vector lets EXPECT_EQ compare and print them.
Points PointsOf(const CurveSet& curves, int channel)
{
    return Points(curves.channels[channel].begin(), curves.channels[channel].end());
}

QStringList Entries(QComboBox* choice)
{
    QStringList texts;
    for (int i = 0; i < choice->count(); ++i)
        texts << choice->itemText(i);
    return texts;
}

// An opaque pure red, compared exactly against one grabbed pixel.
const QRgb Red = qRgb(255, 0, 0);

// Whether the canvas shows red on its pixel row 258, where a red curve at output 0 runs.
bool ShowsRedCurve(CurveCanvas* canvas)
{
    return canvas->grab().toImage().pixel(100, 258) == Red;
}

TEST_F(ToneCurveTest, ColorFilmOffersFourChannelsAndEveryEyedropper)
{
    AddToneCurve();
    EXPECT_EQ(Entries(channelChoice), QStringList({"RGB", "Red", "Green", "Blue"}));
    EXPECT_NE(qobject_cast<ChannelItemDelegate*>(channelChoice->itemDelegate()), nullptr);
    // Levels -1, 0 and 1 are the black, gray and white eyedroppers, found by their tool tips.
    for (int level = -1; level <= 1; ++level)
        EXPECT_TRUE(Eyedropper(level)->isEnabled()) << level;
    // The keys come in channel order: master, red, green, blue.
    EXPECT_EQ(control->GetKeys(), (QVector<int> {KeyCErg, KeyCEre, KeyCEgr, KeyCEbl}));
    EXPECT_FALSE(deleteButton->isEnabled());
    // The canvas is 260 pixels square. A click at (x, y) therefore means input x / 260 and output
    // (260 − y) / 260.
    EXPECT_EQ(canvas->size(), QSize(260, 260));
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(PointsOf(control->Curves(), channel), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));

    // The points (0, 0) and (1, 0) make a flat red curve along output 0, which a colour run draws
    // behind the master curve.
    Push(KeyCEre, QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 0"));
    EXPECT_TRUE(ShowsRedCurve(canvas));
}

TEST_F(ToneCurveTest, ChannelEntriesShowTheirShortcutsAtTheRight)
{
    AddToneCurve();
    // A plain delegate serves as the reference. The left half of each row must match it; the right
    // half, where the shortcut is drawn, must differ.
    const QItemDelegate plain;
    // Paints one row of the channel model into a white 160×20 image, using the channel choice's
    // style.
    const auto paint = [this](const QItemDelegate& delegate, int row) {
        QImage image(160, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.initFrom(channelChoice);
        option.rect = image.rect();
        delegate.paint(&painter, option, channelChoice->model()->index(row, 0));
        return image;
    };
    auto* delegate = qobject_cast<ChannelItemDelegate*>(channelChoice->itemDelegate());
    for (int row = 0; row < 4; ++row) {
        const QImage withShortcut = paint(*delegate, row);
        const QImage without = paint(plain, row);
        EXPECT_EQ(withShortcut.copy(0, 0, 80, 20), without.copy(0, 0, 80, 20)) << row;
        EXPECT_NE(withShortcut.copy(80, 0, 80, 20), without.copy(80, 0, 80, 20)) << row;
    }
}

TEST_F(ToneCurveTest, BlackAndWhiteOffersGrayOnlyAndDrawsOnlyTheMasterCurve)
{
    // Must come before AddToneCurve, because a control takes the kind of run that exists when it
    // is built.
    UseBlackAndWhiteRun();
    AddToneCurve();
    EXPECT_EQ(Entries(channelChoice), QStringList({"Gray"}));
    EXPECT_EQ(qobject_cast<ChannelItemDelegate*>(channelChoice->itemDelegate()), nullptr);
    EXPECT_TRUE(Eyedropper(-1)->isEnabled());
    // A monochrome run has no gray eyedropper.
    EXPECT_FALSE(Eyedropper(0)->isEnabled());
    EXPECT_TRUE(Eyedropper(1)->isEnabled());

    Push(KeyCEre, QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 0"));
    EXPECT_FALSE(ShowsRedCurve(canvas));

    // A white pick reports all four keys although only the master curve changes.
    control->setColor(1, qRgb(200, 100, 50));
    // Only the master curve's white point moves, to input 0.458824. Red keeps its loaded text,
    // green and blue stay the identity, and one undo entry follows.
    EXPECT_EQ(dialog.TakeLog(),
              (Log {"CErg=QString:RGBCurve: 2 0 0 0 0 0 0 0.458824 1", "CEre=QString:RedCurve: 2 0 0 0 0 0 0 1 0",
                    IdentityLog[2], IdentityLog[3], "undo"}));
}

TEST_F(ToneCurveTest, ResetReportsTheFourIdentityCurvesThenOneUndoStep)
{
    AddToneCurve();
    Push(KeyCEgr, QStringLiteral("GreenCurve: 3 0 0.2 0 0 0 0 0.5 0.7 1 1"));
    // Reset logs all four identity curves, even though only green changed, then one undo entry.
    // Green's contrast also goes back to 0.
    control->Reset();
    EXPECT_EQ(dialog.TakeLog(), (Log {IdentityLog[0], IdentityLog[1], IdentityLog[2], IdentityLog[3], "undo"}));
    EXPECT_EQ(PointsOf(control->Curves(), 2), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(control->Curves().contrast[2], 0.0f);
}

TEST_F(ToneCurveTest, LoadedTextsAreTakenSilentlyAndAnUnparsableTextGivesTheIdentity)
{
    AddToneCurve();
    // Contrast 0.25 shows as slider value 25. No point is selected after a load, so the input
    // field is disabled and shows blanks.
    Push(KeyCErg, QStringLiteral("RGBCurve: 2 0 0.25 0 0 0 0 1 1"));
    EXPECT_EQ(Slider(QStringLiteral("Contrast"))->findChild<QSlider*>()->value(), 25);
    EXPECT_FALSE(inputField->isEnabled());
    EXPECT_EQ(inputField->text(), QStringLiteral("   "));

    Push(KeyCEre, QStringLiteral("RedCurve: 3 0 0.5 0 0 0 0 0.5 0.6 1 1"));
    EXPECT_EQ(PointsOf(control->Curves(), 1), (Points {{0.0f, 0.0f}, {0.5f, 0.6f}, {1.0f, 1.0f}}));
    EXPECT_EQ(control->Curves().contrast[1], 0.5f);
    // The contrast slider still shows channel 0 after the red load, because channel 0 is the one
    // being edited.
    EXPECT_EQ(Slider(QStringLiteral("Contrast"))->findChild<QSlider*>()->value(), 25); // channel 0 is edited

    // Three texts that fail: a green name under the red key, an empty text, and one with no space
    // after the colon. Each time, a valid red curve is loaded first so that the fall back to the
    // identity can be seen.
    for (const char* unparsable : {"GreenCurve: 3 0 0 0 0 0 0 0.5 0.6 1 1", "", "RedCurve:2 0 0 0 0 0 0 1 0"}) {
        Push(KeyCEre, QStringLiteral("RedCurve: 3 0 0.5 0 0 0 0 0.5 0.6 1 1"));
        Push(KeyCEre, QString::fromLatin1(unparsable));
        EXPECT_EQ(PointsOf(control->Curves(), 1), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}})) << unparsable;
        EXPECT_EQ(control->Curves().contrast[1], 0.0f) << unparsable;
    }
    // A key that is not a curve key changes no curve, even when its text is a valid curve.
    Push(FourCharCode("CFsa"), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 0"));
    EXPECT_EQ(PointsOf(control->Curves(), 0), (Points {{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(dialog.TakeLog(), Log {});
}

TEST_F(ToneCurveTest, ASliderChangesTheToneValueOfTheEditedChannelOnly)
{
    AddToneCurve();
    control->setGreenChannel();
    EXPECT_EQ(channelChoice->currentIndex(), 2);
    QSlider* shadows = Slider(QStringLiteral("Shadows"))->findChild<QSlider*>();
    // A click at 53 on the shadows slider writes 0.53 as green's third tone value and marks
    // green's shadow parameters as not the identity.
    ClickSlider(shadows, 53);
    EXPECT_EQ(dialog.TakeLog(), (Log {"CEgr=QString:GreenCurve: 2 0 0 0.53 0 0 0 1 1", "undo"}));
    EXPECT_EQ(control->Curves().shadows[2], 0.53f);
    EXPECT_FALSE(control->Curves().shadowParams[2].identity);
    EXPECT_EQ(shadows->value(), 53);

    // The slider now shows the master curve's shadows, which are still 0.
    control->setRGBChannel();
    EXPECT_EQ(shadows->value(), 0);
    LeaveField(); // the shadows field, which took the focus, ends its editing
    // Throws away what leaving the shadows field logged.
    dialog.TakeLog();
    // A highlights value of -20 becomes -0.2, the fourth tone value of the master curve.
    ClickSlider(Slider(QStringLiteral("Highlights"))->findChild<QSlider*>(), -20);
    EXPECT_EQ(dialog.TakeLog(), (Log {"CErg=QString:RGBCurve: 2 0 0 0 -0.2 0 0 1 1", "undo"}));
}

TEST_F(ToneCurveTest, AClickAddsAPointWhoseFieldCorrectionsAreReportedWithOneUndoStepAtTheRelease)
{
    AddToneCurve();
    // The press adds the point (67 / 260, 169 / 260) = (0.257692, 0.65). The fields then correct x
    // to two decimal places of a percent, 25.77, which is logged twice more as 0.2577. The undo
    // entry waits for the release.
    SendToCanvas(QEvent::MouseButtonPress, {67, 91}); // adds (67 / 260, 169 / 260)
    EXPECT_EQ(dialog.TakeLog(), (Log {"CErg=QString:RGBCurve: 3 0 0 0 0 0 0 0.257692 0.65 1 1",
                                      "CErg=QString:RGBCurve: 3 0 0 0 0 0 0 0.2577 0.65 1 1",
                                      "CErg=QString:RGBCurve: 3 0 0 0 0 0 0 0.2577 0.65 1 1"}));
    EXPECT_EQ(inputField->value(), 25.77);
    EXPECT_EQ(outputField->value(), 65.0);
    EXPECT_TRUE(inputField->isEnabled());
    EXPECT_TRUE(deleteButton->isEnabled());
    SendToCanvas(QEvent::MouseButtonRelease, {67, 91});
    EXPECT_EQ(dialog.TakeLog(), Log {"undo"});

    // The output field works in percent, so 30 becomes 0.3. Setting it logs the value without an
    // undo entry.
    outputField->setValue(30.0);
    EXPECT_EQ(dialog.TakeLog(), (Log {"CErg=QString:RGBCurve: 3 0 0 0 0 0 0 0.2577 0.3 1 1"}));

    // Switching to a channel without selection blanks the fields; back to one with a selection
    // leaves them as they are.
    control->setRedChannel();
    EXPECT_FALSE(inputField->isEnabled());
    // Disabled fields show -1.
    EXPECT_EQ(inputField->value(), -1.0);
    EXPECT_EQ(outputField->value(), -1.0);
    control->setRGBChannel();
    EXPECT_FALSE(inputField->isEnabled());
    // The master curve keeps its selected x of 0.2577, but its fields stay disabled.
    EXPECT_EQ(control->Curves().selectedX[0], 0.2577f);

    // Deleting the only added point turns the master curve back into the identity, with one undo
    // entry.
    deleteButton->click();
    EXPECT_EQ(dialog.TakeLog(), (Log {IdentityLog[0], "undo"}));
    EXPECT_FALSE(deleteButton->isEnabled());
}

TEST_F(ToneCurveTest, AWhitePickReportsAllFourKeysThenOneUndoStep)
{
    AddToneCurve();
    QSignalSpy originals(control, SIGNAL(ChangeShowOriginal(bool)));
    // The white pick sets each colour channel's white point from the colour, 230 / 255 = 0.901961,
    // 240 / 255 = 0.941176 and 250 / 255 = 0.980392. The master curve stays the identity.
    control->setColor(1, qRgb(230, 240, 250));
    EXPECT_EQ(dialog.TakeLog(), (Log {IdentityLog[0], "CEre=QString:RedCurve: 2 0 0 0 0 0 0 0.901961 1",
                                      "CEgr=QString:GreenCurve: 2 0 0 0 0 0 0 0.941176 1",
                                      "CEbl=QString:BlueCurve: 2 0 0 0 0 0 0 0.980392 1", "undo"}));
    // A level outside -1..1 still logs five entries.
    control->setColor(7, qRgb(1, 2, 3));
    EXPECT_EQ(dialog.TakeLog().size(), 5u);
    // Clicking the black eyedropper emits ChangeShowOriginal(true). A click elsewhere in the
    // dialog window then emits false.
    Eyedropper(-1)->click();
    EXPECT_EQ(originals.count(), 1);
    EXPECT_EQ(originals.takeFirst().at(0).toBool(), true);
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(originals.count(), 1);
    EXPECT_EQ(originals.takeFirst().at(0).toBool(), false);
}

} // namespace
