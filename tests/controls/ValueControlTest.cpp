/*
 * Tests the checkbox, list box and random seed controls. Each fixture builds one control in the
 * test dialog, and Load pushes a one-entry ParameterMap as a loaded set of settings. A load logs a
 * value only when it changes what the control shows. A user action logs the changed value, if any,
 * followed by one "undo" entry. The seed tests also check what the run's own parameter map holds
 * after a commit.
 */
#include "controls/CheckboxControl.h"
#include "controls/ListBoxControl.h"
#include "controls/RandomSeedControl.h"
#include "core/parameters/FourCharCode.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/controls/ControlsFixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

namespace {

constexpr int TestKey = FourCharCode("TSvc");
constexpr int OtherKey = FourCharCode("TSot");

class ValueControls : public ControlsTest
{
protected:
    void Load(int key, QVariant value)
    {
        ParameterMap map;
        map.insert(key, value);
        dialog.Push(map);
    }
};

TEST_F(ValueControls, CheckboxAnswersOnlyALoadedChangeAndEveryClickAsksForAnUndoStep)
{
    auto* control = Add(new CheckboxControl(TestKey, QStringLiteral("Vignette"), QStringLiteral("Darkens corners")));
    auto* box = control->findChild<QCheckBox*>();
    EXPECT_EQ(box->text(), QStringLiteral("Vignette"));
    EXPECT_EQ(control->toolTip(), QStringLiteral("Darkens corners"));

    // The box starts unchecked, so loading false logs nothing, and a load on another key is
    // ignored. Loading true logs it without an undo entry.
    Load(TestKey, false);
    Load(OtherKey, true);
    EXPECT_EQ(dialog.TakeLog(), Log {});
    Load(TestKey, true);
    EXPECT_EQ(dialog.TakeLog(), Log {"TSvc=bool:true"});

    // A click 8 pixels in, at half the height, lands on the box's indicator. InWindow converts the
    // point to window coordinates.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      InWindow(box, QPoint(8, box->height() / 2)));
    // The click unchecks the box, logging false with one undo entry.
    EXPECT_EQ(dialog.TakeLog(), (Log {"TSvc=bool:false", "undo"}));
}

class ListBoxControls : public ValueControls
{
protected:
    ListBoxControls()
    {
        // Two entries with their codes. The constructor then loads Subtractive and clears the log,
        // so each test starts at index 1 with an empty log.
        auto* made = new ListBoxControl(KeyCGcs, QStringLiteral("Colour system"), QStringLiteral("How colours mix"));
        made->AddItem(ValueCGad, QStringLiteral("Additive"));
        made->AddItem(ValueCGsu, QStringLiteral("Subtractive"));
        control = Add(made);
        list = control->findChild<QComboBox*>();
        Load(KeyCGcs, ValueCGsu);
        dialog.TakeLog();
    }

    // Picks the entry shown in the open list with Return, as the user does.
    void PickShownEntry()
    {
        list->showPopup();
        // Return picks the entry that is already current, so only an undo entry is logged.
        QTest::keyClick(list->view(), Qt::Key_Return);
    }

    ListBoxControl* control;
    QComboBox* list;
};

TEST_F(ListBoxControls, LoadedCodesSelectTheirEntryAndNumbersCountEntriesFromOne)
{
    struct Case
    {
        int loaded;
        int index;
        Log log;
    };
    // The cases run in order on one list. Loading Subtractive's code selects index 1 silently. The
    // number 1 selects the first entry and logs that entry's code in place of the 1. Numbers 0 and
    // -3 select nothing and log 0. Loading Subtractive again after that logs its code.
    const Case cases[] = {
        {ValueCGsu, 1, {}},      {1, 0, {"CGcs=int:" + std::to_string(ValueCGad)}},         {2, 0, {}},
        {0, -1, {"CGcs=int:0"}}, {ValueCGsu, 1, {"CGcs=int:" + std::to_string(ValueCGsu)}}, {-3, -1, {"CGcs=int:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded);
        Load(KeyCGcs, c.loaded);
        EXPECT_EQ(list->currentIndex(), c.index);
        EXPECT_EQ(dialog.TakeLog(), c.log);
    }
    EXPECT_EQ(list->toolTip(), QStringLiteral("How colours mix"));
    // The tool tip goes on the combo box, not on the control.
    EXPECT_TRUE(control->toolTip().isEmpty());
}

TEST_F(ListBoxControls, PickingAnEntryAsksForAnUndoStepAndReportsOnlyAChange)
{
    PickShownEntry();
    EXPECT_EQ(dialog.TakeLog(), Log {"undo"});
    list->setFocus();
    // From Subtractive, Up moves to Additive, which logs its code and one undo entry.
    Press(Qt::Key_Up);
    EXPECT_EQ(dialog.TakeLog(), (Log {"CGcs=int:" + std::to_string(ValueCGad), "undo"}));
}

class RandomSeedControls : public ValueControls
{
protected:
    RandomSeedControls()
        : control(Add(new RandomSeedControl(KeyRndS)))
        , field(control->findChild<QLineEdit*>())
    {
        // Puts the seed 42 into the dialog's parameters directly, without a Push.
        dialog.Parameters().insert(KeyRndS, 42);
    }

    // Replaces the field's text by typing, then leaves the field.
    void TypeAndLeave(const char* text)
    {
        field->setFocus();
        field->selectAll();
        // Backspace removes the selected text, so the typed text replaces the whole seed.
        Press(Qt::Key_Backspace);
        Type(text);
        LeaveField();
    }

    RandomSeedControl* control;
    QLineEdit* field;
};

TEST_F(RandomSeedControls, LeavingTheFieldCommitsOnlyASeedThatDiffersFromTheRunsOne)
{
    // Leaving the field empty shows 1 and logs nothing. A later leave of the same field commits 1,
    // and the run's map then holds 1.
    TypeAndLeave("");
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.TakeLog(), Log {});
    field->setFocus();
    LeaveField();
    EXPECT_EQ(dialog.TakeLog(), (Log {"RndS=int:1", "undo"}));
    EXPECT_EQ(CurrentGeneralFilter->GetParameterMap().value(KeyRndS), QVariant(1));

    // Typing the seed the run already holds commits nothing, while 9999 commits with an undo
    // entry.
    TypeAndLeave("1");
    EXPECT_EQ(dialog.TakeLog(), Log {});
    TypeAndLeave("9999");
    EXPECT_EQ(dialog.TakeLog(), (Log {"RndS=int:9999", "undo"}));
}

TEST_F(RandomSeedControls, ReturnCommitsNothingAndLeavesTheDialogOpen)
{
    field->setFocus();
    field->selectAll();
    Type("77");
    // Return commits nothing, and the dialog stays open with result 0.
    Press(Qt::Key_Return);
    EXPECT_EQ(dialog.TakeLog(), Log {});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(RandomSeedControls, LoadedSeedIsShownSilentlyAndTheButtonDrawsAndCommitsOnEveryPress)
{
    Load(KeyRndS, 1234);
    Load(OtherKey, 5);
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    EXPECT_EQ(dialog.TakeLog(), Log {});
    EXPECT_EQ(control->toolTip(), QStringLiteral("Controls the random aspect of the filter"));

    auto* button = control->findChild<QPushButton*>();
    EXPECT_EQ(button->text(), QStringLiteral("Random Seed"));
    // Each press draws a seed from 0 to 9998, shows it in the field, logs it with one undo entry
    // and stores it in the run.
    for (int press = 0; press < 3; ++press) {
        button->click();
        const int drawn = field->text().toInt();
        EXPECT_GE(drawn, 0);
        EXPECT_LE(drawn, 9998);
        EXPECT_EQ(dialog.TakeLog(), (Log {"RndS=int:" + std::to_string(drawn), "undo"}));
        EXPECT_EQ(CurrentGeneralFilter->GetParameterMap().value(KeyRndS), QVariant(drawn));
    }
}

} // namespace
