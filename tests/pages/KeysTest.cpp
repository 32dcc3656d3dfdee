// Keys on the filter pages: undo and redo from inside a parameter field, Return in a field, and
// the tone-curve channel keys of the Color Film page.
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/VelarixFilter.h"
#include "tests/pages/PageFixture.h"

#include <QComboBox>
#include <QShortcut>
#include <QSpinBox>

namespace {

// Adds to the page fixture a way to send keys to the dialog's window and a lookup of the channel
// list inside the control that holds KeyCErg.
class PageKeys : public PageTest
{
protected:
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The click goes to the window handle, not to a widget, so Qt passes it to whichever
        // widget has focus, as with a real key.
        QTest::keyClick(dialog->windowHandle(), key, modifiers);
    }

    // The list is found by its object name, channelChoice, among the children of the tone curve
    // control.
    QComboBox* Channels() { return Control(KeyCErg)->findChild<QComboBox*>(QStringLiteral("channelChoice")); }
};

TEST_F(PageKeys, UndoAndRedoReachTheDialogFromAParameterField)
{
    // Both film types run in one test, and the dialog is reset at the start of each pass so that
    // each Open builds a fresh dialog.
    for (int type : {ColorFilmType, BlackAndWhiteType}) {
        SCOPED_TRACE(type);
        dialog.reset();
        Open(type);
        ShowActive();
        auto* field = Control(KeyVXva)->findChild<QSpinBox*>();
        field->setFocus();
        field->selectAll();
        // Typing 4 and then 2 over the selected text, followed by Return, must commit 42 to the
        // parameter map.
        Press(Qt::Key_4);
        Press(Qt::Key_2);
        Press(Qt::Key_Return);
        ASSERT_EQ(CurrentMap().value(KeyVXva), 42);
        // Focus must still be in the field, so the undo and redo keys below are pressed from
        // inside it.
        ASSERT_TRUE(field->hasFocus());

        // With the field focused, Ctrl+Z must bring both the map and the field back to 0, and
        // Ctrl+Y must restore 42 in both.
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(CurrentMap().value(KeyVXva), 0);
        EXPECT_EQ(field->value(), 0);
        Press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(CurrentMap().value(KeyVXva), 42);
        EXPECT_EQ(field->value(), 42);
        // No beep may be counted anywhere in the sequence for either film.
        EXPECT_EQ(beeps, 0);
    }
}

TEST_F(PageKeys, ReturnInAParameterFieldCommitsAndKeepsTheDialogOpen)
{
    Open(ColorFilmType);
    ShowActive();
    auto* field = Control(KeyIntn)->findChild<QSpinBox*>();
    field->setFocus();
    field->selectAll();
    Press(Qt::Key_6);
    Press(Qt::Key_0);
    Press(Qt::Key_Return);
    EXPECT_EQ(CurrentMap().value(KeyIntn), 60);
    EXPECT_TRUE(dialog->isVisible());
    // QDialog::Accepted is 1. A result of 0 while the dialog is still visible shows that Return
    // committed the value without accepting the dialog.
    EXPECT_EQ(dialog->result(), 0);
}

TEST_F(PageKeys, ColorFilmChannelKeysChooseTheCurveChannelWhicheverTabIsShown)
{
    Open(ColorFilmType);
    ShowActive();
    const int focusTab = TabTitles().indexOf("Focus");
    Tabs()->setCurrentIndex(focusTab);
    // Ctrl+2 to Ctrl+5 map to channel indexes 0 to 3. They are pressed out of order, so each press
    // has to change the choice.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_3, 1}, {Qt::Key_5, 3}, {Qt::Key_4, 2}, {Qt::Key_2, 0}};
    for (const auto& [key, channel] : keys) {
        Press(key, Qt::ControlModifier);
        EXPECT_EQ(Channels()->currentIndex(), channel);
        // The Focus tab stays current, so the keys act without switching to the Tone tab.
        EXPECT_EQ(Tabs()->currentIndex(), focusTab);
    }
}

TEST_F(PageKeys, BlackAndWhiteBindsNoChannelKeys)
{
    Open(BlackAndWhiteType);
    ShowActive();
    // No shortcut in the dialog may be bound to any of Ctrl+2 to Ctrl+5.
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>())
        for (Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5})
            EXPECT_NE(shortcut->key(), QKeySequence(Qt::CTRL | key));
    // Pressing Ctrl+3 anyway must leave the one-entry list at index 0.
    Press(Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(Channels()->count(), 1);
    EXPECT_EQ(Channels()->currentIndex(), 0);
}

} // namespace
