/*
 * Tests how the integer spin box inside an IntSliderControl steps, commits and hands keys on,
 * through the dialog's log. The fixture builds a control from -100 to 100 and focuses its field.
 * Each test then drives keys, arrow clicks, wheel notches or focus changes, and checks the field's
 * value against the log. The log holds a "key=type:value" entry for each value sent and an "undo"
 * entry for each undo step.
 */
#include "controls/DoubleSliderControl.h"
#include "controls/DoubleSpinBox.h"
#include "controls/IntSliderControl.h"
#include "controls/IntSpinBox.h"
#include "core/parameters/FourCharCode.h"
#include "tests/controls/ControlsFixture.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace {

// Built from four characters; the log starts each value of this control with them, as in
// "TSnf=int:1".
constexpr int TestKey = FourCharCode("TSnf");

// An integer slider control from -100 to 100 showing 0, its field focused.
class NumberFields : public ControlsTest
{
protected:
    NumberFields()
        : control(Add(new IntSliderControl(TestKey, QStringLiteral("Level"), QString(), -100, 100)))
        , field(control->findChild<IntSpinBox*>())
    {
        // Press and Type from the fixture go to the focused widget, so this focus makes them reach
        // the field. The range holds 0, so every test starts from 0.
        field->setFocus();
    }

    // Sends a key event straight to the field, as auto-repeat delivers it.
    void SendKey(QEvent::Type type, bool autoRepeat)
    {
        // Always the Up key. Only the auto-repeat flag tells the first press and the last release
        // apart from the repeated pairs between them.
        QKeyEvent event(type, Qt::Key_Up, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(field, &event);
    }

    IntSliderControl* control;
    IntSpinBox* field;
};

TEST_F(NumberFields, ShiftMakesOneKeyStepTenStepsAndCtrlDoesNot)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int change;
    };
    // All cases act on the same field in order, so each one starts where the last ended: 0 goes to
    // 1, then 11, then 1, then 2 (Ctrl adds nothing), then 12.
    const Case cases[] = {
        {Qt::Key_Up, Qt::NoModifier, 1},        {Qt::Key_Up, Qt::ShiftModifier, 10},
        {Qt::Key_Down, Qt::ShiftModifier, -10}, {Qt::Key_Up, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::NoModifier, 10},
    };
    for (const Case& c : cases) {
        const int before = field->value();
        Press(c.key, c.modifiers);
        EXPECT_EQ(field->value(), before + c.change) << c.key << " " << c.modifiers;
        // Each single step sends exactly one value and asks for exactly one undo step.
        EXPECT_EQ(dialog.TakeLog(), (Log {"TSnf=int:" + std::to_string(before + c.change), "undo"}));
    }
}

TEST_F(NumberFields, ShiftWithAnArrowClickOrAWheelNotchStepsTen)
{
    // A Shift-click on the up arrow takes the field from 0 to 10.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::ShiftModifier,
                      ArrowButton(field, QStyle::SC_SpinBoxUp));
    EXPECT_EQ(field->value(), 10);
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSnf=int:10", "undo"}));

    // Shift is held as a key state around the notch and is also named in the wheel event's own
    // modifiers.
    QTest::keyPress(dialog.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
    const QPoint centre = field->rect().center();
    // An angle delta of 120 is one standard wheel notch; with Shift it takes 10 to 20.
    QWheelEvent notch(centre, field->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ShiftModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &notch);
    QTest::keyRelease(dialog.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(field->value(), 20);
    // The wheel sends its value but asks for no undo step.
    EXPECT_EQ(dialog.TakeLog(), Log {"TSnf=int:20"});
}

TEST_F(NumberFields, HeldUpKeyStepsRepeatedlyButFinishesEditingOnceAtTheLastRelease)
{
    // One plain press, then three auto-repeated release and press pairs, then one plain release.
    // That is four presses, so the value is at least 4.
    SendKey(QEvent::KeyPress, false);
    for (int repeat = 0; repeat < 3; ++repeat) {
        SendKey(QEvent::KeyRelease, true);
        SendKey(QEvent::KeyPress, true);
    }
    SendKey(QEvent::KeyRelease, false);
    EXPECT_GE(field->value(), 4);
    const Log log = dialog.TakeLog();
    // Only one undo entry, and it comes last, so editing is finished only at the final plain
    // release.
    EXPECT_EQ(std::count(log.begin(), log.end(), "undo"), 1);
    EXPECT_EQ(log.back(), "undo");
}

TEST_F(NumberFields, UndoAndRedoKeysRunTheDialogsShortcutsInsteadOfTheFieldsOwn)
{
    // End and Backspace delete the "0", leaving the line empty, so typing gives the text "7".
    Press(Qt::Key_End);
    Press(Qt::Key_Backspace);
    Type("7");
    // The dialog counts one undo shortcut, and the text is still "7", so the line edit's own undo
    // did not run.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dialog.undoShortcuts, 1);
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("7"));
    // Both Ctrl+Shift+Z and Ctrl+Y count as redo, which brings the redo count to 2.
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(dialog.redoShortcuts, 2);
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("7"));
    EXPECT_EQ(dialog.undoShortcuts, 1);
}

TEST_F(NumberFields, LeavingAFieldClearsItsSelection)
{
    // A double field on the same key, so the loop checks both kinds of spin box.
    auto* doubleControl = Add(new DoubleSliderControl(TestKey, QStringLiteral("Amount"), QString(), 0, 100));
    for (QAbstractSpinBox* spinBox : {static_cast<QAbstractSpinBox*>(field),
                                      static_cast<QAbstractSpinBox*>(doubleControl->findChild<DoubleSpinBox*>())}) {
        spinBox->setFocus();
        spinBox->selectAll();
        ASSERT_TRUE(spinBox->findChild<QLineEdit*>()->hasSelectedText());
        LeaveField();
        EXPECT_FALSE(spinBox->findChild<QLineEdit*>()->hasSelectedText());
    }
}

} // namespace
