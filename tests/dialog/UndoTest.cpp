// The undo history: recording, stepping back and forth, beeps at the ends, echoes not recorded.
#include "tests/dialog/DialogFixture.h"

#include <QCheckBox>

namespace {

// An edit finished in a control: its value, then the end of the gesture.
void Edit(FilterDialog& dialog, int key, QVariant value)
{
    // The value change alone is not recorded: AddStepToUndoStack ends the gesture and adds the
    // entry.
    dialog.OnUIParameterChanged(key, value);
    dialog.AddStepToUndoStack();
}

TEST_F(DialogTest, UndoRightAfterTheStartBeepsOverTheOneStartingEntry)
{
    PageDialog& shown = OpenDialog();
    // Opening the dialog records the current map as the only entry, so undo has nowhere to go.
    ASSERT_EQ(shown.History().Entries().size(), 1);
    EXPECT_EQ(shown.History().Entries()[0], CurrentMap());

    shown.Undo();

    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(shown.History().Position(), 0);
}

TEST_F(DialogTest, ANewEditAfterTwoUndosDropsTheRedoEntriesAndUndoReturnsToTheStart)
{
    PageDialog& shown = OpenDialog();
    const ParameterMap start = CurrentMap();
    for (int value : {10, 20, 30})
        Edit(shown, KeyVXva, value);
    // Three edits after the starting entry make four entries.
    ASSERT_EQ(shown.History().Entries().size(), 4);

    shown.Undo();
    shown.Undo();
    EXPECT_EQ(CurrentMap().value(KeyVXva), 10);
    EXPECT_EQ(shown.windowTitle(), "Quillmark Velarix 3 | Color Film (modified)");
    Edit(shown, KeyVXva, 40);
    // Two undos leave position 1; the new edit drops the two entries above it and is added as the
    // third, so redo at the top only beeps.
    ASSERT_EQ(shown.History().Entries().size(), 3);
    EXPECT_EQ(shown.History().Entries()[2].value(KeyVXva), 40);
    shown.Redo();
    EXPECT_EQ(beeps, 1);

    shown.Undo();
    shown.Undo();
    EXPECT_EQ(CurrentMap(), start);
    EXPECT_EQ(shown.windowTitle(), "Quillmark Velarix 3 | Color Film");
    // Undoing back to the starting map also pushes its values into the controls and removes
    // "(modified)" from the title.
    EXPECT_EQ(shown.slider->findChild<QSpinBox*>()->value(), 0);
    shown.Undo();
    EXPECT_EQ(beeps, 2);
    shown.Redo();
    EXPECT_EQ(CurrentMap().value(KeyVXva), 10);
}

TEST_F(DialogTest, UndoAndRedoRestoreEveryKeyOfTheEntryTheMetaKeysIncluded)
{
    PageDialog& shown = OpenDialog();
    CurrentMap()[KeySEna] = QStringLiteral("Warm Skin");
    CurrentMap()[KeySEca] = QStringLiteral("Portrait");
    CurrentMap()[KeySEus] = true;
    // The meta keys are set straight in the map and recorded together as one entry.
    shown.AddStepToUndoStack();
    const ParameterMap named = CurrentMap();
    Edit(shown, KeyVXva, 25);
    CurrentMap()[KeySEna] = QStringLiteral("Other");

    // The KeySEna change after the last step is never recorded, so undo replaces it with the
    // entry's whole map.
    shown.Undo();

    EXPECT_EQ(CurrentMap(), named);
    shown.Redo();
    EXPECT_EQ(CurrentMap().value(KeyVXva), 25);
    EXPECT_EQ(CurrentMap().value(KeySEna), "Warm Skin");
    EXPECT_TRUE(CurrentMap().value(KeySEmo).toBool());
}

TEST_F(DialogTest, ACheckBoxEchoingAPushedMapAndARepeatedStepRecordNothing)
{
    PageDialog& shown = OpenDialog();
    QCheckBox* box = shown.checkBox->findChild<QCheckBox*>();
    ASSERT_TRUE(box->isChecked());
    // The click both changes KeyCFsl and records a second entry.
    box->click();
    ASSERT_EQ(shown.History().Entries().size(), 2);
    EXPECT_FALSE(CurrentMap().value(KeyCFsl).toBool());

    shown.Undo();

    EXPECT_TRUE(box->isChecked());
    // Undo pushes the map back into the check box; the box's echo of that change adds no entry and
    // leaves the position at 1.
    EXPECT_EQ(shown.History().Entries().size(), 2);
    EXPECT_EQ(shown.History().Position(), 1);
    // Recording a map equal to the entry at the current position adds nothing.
    shown.AddStepToUndoStack();
    EXPECT_EQ(shown.History().Entries().size(), 2);
}

} // namespace
