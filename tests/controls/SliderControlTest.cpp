/*
 * Tests IntSliderControl and DoubleSliderControl: how loads, typing, Return, groove clicks and
 * leaving the field move the slider and the spin box, and what the dialog logs. The helpers add
 * controls on TestKey. Load pushes a one-entry ParameterMap through the dialog, as a loaded set of
 * settings. Loaded values never log. A commit logs one value and one "undo" entry. A double slider
 * has positions 0 to 1000 across its range, so over 1..100 position 500 stands for 50.5.
 */
#include "controls/CustomSlider.h"
#include "controls/DoubleSliderControl.h"
#include "controls/DoubleSpinBox.h"
#include "controls/IntSliderControl.h"
#include "controls/IntSpinBox.h"
#include "core/parameters/FourCharCode.h"
#include "tests/controls/ControlsFixture.h"

namespace {

constexpr int TestKey = FourCharCode("TSsl");
// A key that no control here uses, so a load on it must change nothing.
constexpr int OtherKey = FourCharCode("TSot");

class SliderControls : public ControlsTest
{
protected:
    IntSliderControl* AddInt(int minimum, int maximum)
    {
        return Add(
            new IntSliderControl(TestKey, QStringLiteral("Strength"), QStringLiteral("How strong"), minimum, maximum));
    }
    DoubleSliderControl* AddDouble(double minimum, double maximum)
    {
        return Add(
            new DoubleSliderControl(TestKey, QStringLiteral("Amount"), QStringLiteral("How much"), minimum, maximum));
    }
    void Load(int key, QVariant value)
    {
        ParameterMap map;
        map.insert(key, value);
        dialog.Push(map);
    }
};

TEST_F(SliderControls, IntSliderStartsAtZeroBroughtIntoItsRangeAndLoadsSilently)
{
    // Both controls start at 0 brought into their range. The range 20..100 leaves out 0, so that
    // control starts at 20; -100..100 keeps 0.
    IntSliderControl* above = AddInt(20, 100);
    IntSliderControl* around = AddInt(-100, 100);
    EXPECT_EQ(above->findChild<CustomSlider*>()->value(), 20);
    EXPECT_EQ(above->findChild<IntSpinBox*>()->value(), 20);
    EXPECT_EQ(around->findChild<CustomSlider*>()->value(), 0);

    // Both controls share TestKey, so both take the load, and both clamp 250 to 100.
    Load(TestKey, 250);
    EXPECT_EQ(above->findChild<CustomSlider*>()->value(), 100);
    EXPECT_EQ(above->findChild<IntSpinBox*>()->value(), 100);
    EXPECT_EQ(around->findChild<IntSpinBox*>()->value(), 100);
    Load(OtherKey, 50);
    EXPECT_EQ(above->findChild<IntSpinBox*>()->value(), 100);
    EXPECT_EQ(dialog.TakeLog(), Log {});
    // The control reports only its own key.
    EXPECT_EQ(above->GetKeys(), QVector<int> {TestKey});
}

TEST_F(SliderControls, IntSliderFollowsTypingSilentlyAndReturnCommitsOnceWithoutClosingTheDialog)
{
    IntSliderControl* control = AddInt(0, 100);
    auto* slider = control->findChild<CustomSlider*>();
    control->findChild<IntSpinBox*>()->setFocus();
    // End and Backspace delete the "0". Then "4" and "5" move the slider at each character without
    // sending anything.
    Press(Qt::Key_End);
    Press(Qt::Key_Backspace);
    Type("4");
    EXPECT_EQ(slider->value(), 4);
    Type("5");
    EXPECT_EQ(slider->value(), 45);
    EXPECT_EQ(dialog.TakeLog(), Log {});

    // Return sends 45 once with one undo entry. The dialog stays visible and its result stays 0,
    // so Return did not accept the dialog.
    Press(Qt::Key_Return);
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSsl=int:45", "undo"}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(SliderControls, GrooveClickJumpsThereWithOneValueAndItsReleaseOneUndoStep)
{
    IntSliderControl* control = AddInt(20, 100);
    auto* slider = control->findChild<CustomSlider*>();
    // The groove click jumps straight to 90. The slider takes no focus, so the focus stays in the
    // spin box.
    ClickSlider(slider, 90);
    EXPECT_EQ(slider->value(), 90);
    EXPECT_EQ(control->findChild<IntSpinBox*>()->value(), 90);
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSsl=int:90", "undo"}));
    EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(slider->hasFocus());
    EXPECT_TRUE(control->findChild<IntSpinBox*>()->hasFocus());
}

TEST_F(SliderControls, EmptiedIntFieldLeftGivesZeroOrTheNearerEndOfTheRange)
{
    // Both controls load 50, then each field is emptied and left. For 20..100 the empty field
    // gives 20, the end nearer 0. For -100..100 it gives 0 itself. Each control sends its value
    // and one undo entry.
    IntSliderControl* above = AddInt(20, 100);
    IntSliderControl* around = AddInt(-100, 100);
    Load(TestKey, 50);
    for (IntSliderControl* control : {above, around}) {
        control->findChild<IntSpinBox*>()->setFocus();
        control->findChild<IntSpinBox*>()->lineEdit()->clear();
        LeaveField();
    }
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSsl=int:20", "undo", "TSsl=int:0", "undo"}));
    EXPECT_EQ(above->findChild<CustomSlider*>()->value(), 20);
    EXPECT_EQ(around->findChild<CustomSlider*>()->value(), 0);
}

// committedPosition is the slider position after the value is typed and left; loadedPosition is
// the position after the value is loaded.
struct DoubleCase
{
    double min;
    double max;
    double value;
    int committedPosition;
    int loadedPosition;
};

TEST_F(SliderControls, DoubleSliderMapsCommittedValuesToTheNearestPositionAndLoadedValuesDown)
{
    // Typed values round to the nearest position, while loaded values go down. So 50.5 over 1..100
    // commits to 500 but loads to 499, and 100 commits to 1000 but loads to 999. Over 0.2..5, the
    // value 5 gives 1000 both ways.
    const DoubleCase cases[] = {
        {1, 100, 50.5, 500, 499},
        {1, 100, 100, 1000, 999},
        {1, 100, 1, 0, 0},
        {0.2, 5, 5, 1000, 1000},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.value);
        DoubleSliderControl* control = AddDouble(c.min, c.max);
        auto* slider = control->findChild<CustomSlider*>();
        auto* field = control->findChild<DoubleSpinBox*>();
        Load(TestKey, c.value);
        EXPECT_EQ(slider->value(), c.loadedPosition);
        EXPECT_EQ(dialog.TakeLog(), Log {});

        // First loads the other end of the range, so that typing the value is a change and gets
        // committed.
        Load(TestKey, c.value == c.min ? c.max : c.min);
        field->setFocus();
        field->lineEdit()->setText(QString::number(c.value));
        LeaveField();
        EXPECT_EQ(slider->value(), c.committedPosition);
        // The expected text uses 17 significant digits, the form in which the log shows doubles,
        // so "50.5" stays short.
        EXPECT_EQ(dialog.TakeLog(), (Log {"TSsl=double:" + QString::number(c.value, 'g', 17).toStdString(), "undo"}));
        // Deleting the control keeps the earlier cases' controls, which share TestKey, from taking
        // this case's later loads.
        delete control;
    }
}

TEST_F(SliderControls, DoubleSliderPositionSendsItsExactValue)
{
    DoubleSliderControl* wide = AddDouble(1, 100);
    // Position 500 over 1..100 sends 50.5 exactly.
    wide->findChild<CustomSlider*>()->setValue(500);
    EXPECT_EQ(dialog.TakeLog(), Log {"TSsl=double:50.5"});
    delete wide;

    DoubleSliderControl* narrow = AddDouble(0.2, 5);
    narrow->findChild<CustomSlider*>()->setValue(1);
    // Position 1 over 0.2..5 sends 0.2 + 4.8 × 0.001 = 0.2048, logged with 17 digits. The field
    // rounds it to two decimals as "0.20", while the stored parameter keeps the full value.
    EXPECT_EQ(dialog.TakeLog(), Log {"TSsl=double:0.20480000000000001"});
    EXPECT_EQ(narrow->findChild<DoubleSpinBox*>()->text(), QStringLiteral("0.20"));
    EXPECT_EQ(dialog.Parameters().value(TestKey).toDouble(), 0.2 + 4.8 * (1 / 1000.0));
}

TEST_F(SliderControls, DoubleSliderFollowsEachTypedCharacterAndSendsOnlyWhenTheFieldIsLeft)
{
    DoubleSliderControl* control = AddDouble(0.2, 5);
    auto* slider = control->findChild<CustomSlider*>();
    auto* field = control->findChild<DoubleSpinBox*>();
    field->setFocus();
    field->selectAll();
    // After selectAll, typing "2" gives (2 − 0.2) / 4.8 × 1000 = 375. Typing "." leaves the value
    // at 2. Typing "5" makes 2.5, which gives 2.3 / 4.8 × 1000 ≈ 479.2, shown as 479.
    const std::pair<const char*, int> steps[] = {{"2", 375}, {".", 375}, {"5", 479}};
    for (const auto& [typed, position] : steps) {
        Type(typed);
        EXPECT_EQ(slider->value(), position) << typed;
    }
    EXPECT_EQ(dialog.TakeLog(), Log {});
    LeaveField();
    // Nothing is sent while typing; leaving the field sends 2.5 once, with one undo entry.
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSsl=double:2.5", "undo"}));
    EXPECT_EQ(slider->value(), 479);
}

TEST_F(SliderControls, ForeignKeysChangeNothingAndTheTooltipCoversTheWholeControl)
{
    DoubleSliderControl* control = AddDouble(0, 100);
    Load(OtherKey, 70.0);
    EXPECT_EQ(control->findChild<CustomSlider*>()->value(), 0);
    // The tool tip is set on the whole control, and the loop checks that no child widget has one
    // of its own.
    EXPECT_EQ(control->toolTip(), QStringLiteral("How much"));
    for (QWidget* part : control->findChildren<QWidget*>())
        EXPECT_TRUE(part->toolTip().isEmpty());
    EXPECT_EQ(dialog.TakeLog(), Log {});
}

} // namespace
