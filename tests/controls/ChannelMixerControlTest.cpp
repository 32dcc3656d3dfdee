/*
 * Tests the channel mixer control for the key BWcm, whose text holds red, green and blue
 * percentages and a 0 or 1 equalize flag, such as "34 33 33 1". Each test loads a text through the
 * dialog the way a loaded setting arrives. It then drives the three sliders, the check box or a
 * spin box and compares the log of emitted texts and undo steps.
 */
#include "controls/ChannelMixerControl.h"
#include "controls/CustomSlider.h"
#include "controls/IntSpinBox.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/controls/ControlsFixture.h"

#include <QCheckBox>

namespace {

class ChannelMixer : public ControlsTest
{
protected:
    ChannelMixer()
        : control(Add(new ChannelMixerControl(KeyBWcm)))
        , sliders(control->findChildren<CustomSlider*>())
        , box(control->findChild<QCheckBox*>())
    {
    }

    // Goes through Push, so the control gets the text by SetValueWithKey as after loading a
    // setting, and loading is expected to emit nothing.
    void Load(const QString& text)
    {
        ParameterMap map;
        map.insert(KeyBWcm, text);
        dialog.Push(map);
    }

    std::vector<int> Shown() const { return {sliders[0]->value(), sliders[1]->value(), sliders[2]->value()}; }

    ChannelMixerControl* control;
    QList<CustomSlider*> sliders; // red, green, blue
    QCheckBox* box;
};

// The log one user change should leave: the full text under BWcm, then an undo step unless undo is
// false, as for spin box edits.
Log Emitted(const std::string& text, bool undo = true)
{
    Log log {"BWcm=QString:" + text};
    if (undo)
        log.push_back("undo");
    return log;
}

TEST_F(ChannelMixer, OneSliderClickRebalancesTheOthersWhileEqualizing)
{
    struct Case
    {
        const char* start;
        int channel;
        int value;
        std::string text;
    };
    // With the flag 1 the other channels take up the change, and in most rows the three values
    // still total 100. For example, moving red from 50 to 20 in "50 0 50 1" adds 15 to green and
    // 15 to blue. With the flag 0 the others keep their values.
    const Case cases[] = {
        {"34 33 33 1", 0, 40, "40 30 30 1"},    {"50 0 50 1", 0, 20, "20 15 65 1"},
        {"50 0 50 1", 0, 70, "70 0 30 1"},      {"100 0 0 1", 0, 60, "60 20 20 1"},
        {"100 -30 30 1", 0, 80, "80 -10 30 1"}, {"50 0 50 1", 1, 20, "40 20 40 1"},
        {"0 50 50 1", 2, 20, "15 65 20 1"},     {"34 33 33 1", 1, 50, "25 50 24 1"},
        {"34 33 33 0", 0, 12, "12 33 33 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " channel " + std::to_string(c.channel));
        Load(c.start);
        ClickSlider(sliders[c.channel], c.value);
        ASSERT_EQ(sliders[c.channel]->value(), c.value);
        EXPECT_EQ(dialog.TakeLog(), Emitted(c.text));
    }
}

TEST_F(ChannelMixer, EqualizeBoxSharesTheRestEquallyAndEveryClickAsksForAnUndoStep)
{
    // Checking the box spreads the excess over 100 equally. Here 50+30+50 is 130, so each channel
    // loses 10. For 150, each loses a third of 50 and lands on 33.
    Load("50 30 50 0");
    box->click();
    EXPECT_EQ(dialog.TakeLog(), Emitted("40 20 40 1"));

    Load("50 50 50 0");
    box->click();
    EXPECT_EQ(Shown(), (std::vector<int> {33, 33, 33}));
    EXPECT_EQ(dialog.TakeLog(), Emitted("33 33 33 1"));

    box->click();
    EXPECT_EQ(dialog.TakeLog(), Emitted("33 33 33 0"));
}

TEST_F(ChannelMixer, LoadingKeepsOnlyIntegersOfMovedSlidersAndEmitsNothing)
{
    Load("33.33 33.33 33.33 1");
    EXPECT_EQ(Shown(), (std::vector<int> {33, 33, 33}));
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(dialog.TakeLog(), Log {});
    box->click();
    EXPECT_EQ(dialog.TakeLog(), Emitted("33 33 33 0"));

    // The fractional red is shown as -12, and the blue 200 as 100, the slider's top.
    Load("-12.5 40 200 0");
    EXPECT_EQ(Shown(), (std::vector<int> {-12, 40, 100}));
    EXPECT_EQ(dialog.TakeLog(), Log {});
}

TEST_F(ChannelMixer, TextsWithoutExactlyFourPartsChangeNothing)
{
    Load("10 20 30 1");
    // The bad texts are three parts, five parts, a doubled space and an empty text. Each leaves
    // the sliders and the box as they were.
    for (const char* bad : {"1 2 3", "1 2 3 1 5", "10 20  30 1", ""}) {
        Load(bad);
        EXPECT_EQ(Shown(), (std::vector<int> {10, 20, 30})) << bad;
        EXPECT_TRUE(box->isChecked()) << bad;
    }
    EXPECT_EQ(dialog.TakeLog(), Log {});
}

TEST_F(ChannelMixer, SpinBoxEditMovesItsSliderAndEmitsWithoutUndoStep)
{
    Load("40 30 30 0");
    // Up on the focused red field raises 40 to 41. The edit reaches the slider and the log but
    // adds no undo step, and the slider itself takes no focus.
    auto* redField = control->findChildren<IntSpinBox*>()[0];
    redField->setFocus();
    Press(Qt::Key_Up);
    EXPECT_EQ(sliders[0]->value(), 41);
    EXPECT_EQ(dialog.TakeLog(), Emitted("41 30 30 0", false));
    EXPECT_EQ(sliders[0]->focusPolicy(), Qt::NoFocus);
}

} // namespace
