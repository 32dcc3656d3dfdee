// Saving from the filter dialog: the keys typed into "Settings Properties" reach its fields whole,
// though the dialog takes Space, H and Z for its preview.
#include "dialog/FilterDialog.h"
#include "library/EditSettingsDlg.h"
#include "library/VelarixSettingsLibrary.h"
#include "tests/library/SettingsTreeFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Types the text into the window as the window system delivers it.
void TypeInto(QWindow* window, const QString& text)
{
    // The key code is the letter's offset from 'a', so the text may hold only ASCII letters and
    // spaces. An upper-case letter adds Shift and stays the event's text.
    for (QChar character : text) {
        const int key = character == ' ' ? int(Qt::Key_Space) : int(Qt::Key_A) + (character.toLower().unicode() - 'a');
        const Qt::KeyboardModifiers modifiers = character.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        // Sent to the window rather than the widget, so each key goes through shortcut handling
        // before the focused field, as real input does.
        qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString(character));
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, QString(character));
    }
}

class SaveThroughDialog : public SettingsTreeTest
{
protected:
    VelarixSettingsLibrary library {34, "3.0.6.1114", "Notice"};
};

TEST_F(SaveThroughDialog, TypedTextReachesNameAndDescriptionWhole)
{
    // The dialog reaches the library through SetSettingsLibrary. It is set before the dialog is
    // built and cleared before the fixture's library member is destroyed.
    SetSettingsLibrary(&library);
    FilterDialog dialog(nullptr);
    dialog.SetupDialog();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QString typedName;
    QString typedDescription;
    // Save opens the properties dialog through the fixture's prompts, so this handler runs inside
    // the click. It types the same text, with its space, z and h, into both fields.
    treePrompts.dialogHandler = [&](QDialog& properties) {
        properties.show();
        QApplication::setActiveWindow(&properties);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&properties));
        auto* name = properties.findChild<QLineEdit*>("name");
        auto* description = properties.findChild<QPlainTextEdit*>("description");
        // The name field must have focus when the dialog opens, so the first typing lands there.
        EXPECT_TRUE(name->hasFocus());
        TypeInto(properties.windowHandle(), "Warm sky zh");
        description->setFocus();
        TypeInto(properties.windowHandle(), "Warm sky zh");
        typedName = name->text();
        typedDescription = description->toPlainText();
        properties.accept();
        return properties.result();
    };
    // Every button labelled Save is clicked and counted, so the test fails unless exactly one
    // exists.
    int saveButtons = 0;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == "Save") {
            ++saveButtons;
            button->click();
        }
    }
    ASSERT_EQ(saveButtons, 1);
    SetSettingsLibrary(nullptr);
    EXPECT_EQ(typedName, "Warm sky zh");
    EXPECT_EQ(typedDescription, "Warm sky zh");
    // The saved file takes the typed name plus .f1s, with no category prefix.
    EXPECT_TRUE(QFile::exists(userFolder + "/Warm sky zh.f1s"));
}

} // namespace
