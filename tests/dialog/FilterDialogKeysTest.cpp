// Keys through the dialog's window as the window system delivers them: Space, H and Z for the
// preview wherever the focus is, except in text fields; Return in a field never presses OK.
#include "dialog/CustomButton.h"
#include "dialog/PreviewView.h"
#include "dialog/ZoomLineEdit.h"
#include "gui/UserPrompts.h"
#include "preview/Preview.h"
#include "tests/dialog/DialogFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class KeysTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        OpenDialog().show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), velarix::test::WaitLimitMilliseconds));
        window = dialog->windowHandle();
        // The first fit, 1 ms after the view was built, has happened.
        ASSERT_TRUE(velarix::test::RunTimersDueWithin(20));
    }

    void Key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        // What the window system hands Qt, auto-repeat flag included.
        qt_handleKeyEvent(window, type, key, modifiers, text, autoRepeat);
    }

    void Focus(QWidget* widget)
    {
        widget->setFocus();
        ASSERT_TRUE(widget->hasFocus());
    }

    QWindow* window = nullptr;
};

TEST_F(KeysTest, SpaceHeldShowsTheOriginalWithTheHandAndRepeatsAreSwallowed)
{
    Focus(dialog->checkBox->findChild<QCheckBox*>());
    dialog->setZoomTool();
    PreviewView* view = dialog->View();

    Key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_TRUE(dialog->IsOriginalShown());
    EXPECT_EQ(view->Mode(), PreviewView::HandMode);
    Key(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, true);
    Key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, true);
    EXPECT_TRUE(dialog->IsOriginalShown());
    EXPECT_EQ(view->Mode(), PreviewView::HandMode);
    Key(QEvent::KeyRelease, Qt::Key_Space);

    EXPECT_FALSE(dialog->IsOriginalShown());
    EXPECT_EQ(view->Mode(), PreviewView::ZoomInMode);
    // Space never reached the check box.
    EXPECT_TRUE(dialog->checkBox->findChild<QCheckBox*>()->isChecked());
}

TEST_F(KeysTest, HAndZChooseTheToolOnlyWithoutModifiers)
{
    Focus(dialog->checkBox->findChild<QCheckBox*>());
    const QList<CustomButton*> tools = dialog->findChildren<CustomButton*>();

    Key(QEvent::KeyPress, Qt::Key_Z);
    EXPECT_EQ(dialog->View()->ChosenTool(), PreviewView::ZoomInMode);
    EXPECT_TRUE(tools[1]->isChecked());
    EXPECT_FALSE(tools[0]->isChecked());
    Key(QEvent::KeyPress, Qt::Key_H, Qt::ShiftModifier);
    EXPECT_EQ(dialog->View()->ChosenTool(), PreviewView::ZoomInMode);
    Key(QEvent::KeyPress, Qt::Key_H);
    EXPECT_EQ(dialog->View()->ChosenTool(), PreviewView::HandMode);
    EXPECT_TRUE(tools[0]->isChecked());
}

// Counts the key presses that reach a widget.
struct KeyCounter : QObject
{
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::KeyPress;
        return false;
    }
    int presses = 0;
};

TEST_F(KeysTest, SpaceHAndZTypedIntoTheZoomFieldReachItAndReturnThereAppliesTheZoomOnly)
{
    auto* field = dialog->findChild<ZoomLineEdit*>();
    Focus(field);
    // The box holds the focus and hands its keys to the field.
    KeyCounter counter;
    QApplication::focusWidget()->installEventFilter(&counter);

    for (Qt::Key key : {Qt::Key_Space, Qt::Key_H, Qt::Key_Z}) {
        Key(QEvent::KeyPress, key);
        Key(QEvent::KeyRelease, key);
    }
    EXPECT_EQ(counter.presses, 3);
    EXPECT_FALSE(dialog->IsOriginalShown());
    EXPECT_EQ(dialog->View()->ChosenTool(), PreviewView::HandMode);

    field->selectAll();
    QTest::keyClick(window, Qt::Key_5);
    QTest::keyClick(window, Qt::Key_0);
    // The box completes the entry it lists.
    EXPECT_EQ(field->text(), "50%");
    QTest::keyClick(window, Qt::Key_Return);

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_DOUBLE_EQ(dialog->Scene()->GetZoom(), 0.5);
}

TEST_F(KeysTest, ReturnInAParameterFieldCommitsItAndLeavesTheDialogOpen)
{
    QSpinBox* field = dialog->slider->findChild<QSpinBox*>();
    Focus(field);
    field->selectAll();
    QTest::keyClick(window, Qt::Key_3);
    QTest::keyClick(window, Qt::Key_Return);

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CurrentMap().value(KeyVXva).toInt(), 3);
}

TEST_F(KeysTest, CtrlZWithTheFocusInANumberFieldUndoesTheDialogsLastStep)
{
    dialog->OnUIParameterChanged(KeyVXva, 30);
    dialog->AddStepToUndoStack();
    QSpinBox* field = dialog->slider->findChild<QSpinBox*>();
    Focus(field);

    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);

    EXPECT_EQ(CurrentMap().value(KeyVXva).toInt(), 0);
    EXPECT_EQ(dialog->History().Position(), 1);
}

class KeysWithLibraryTest : public KeysTest
{
protected:
    FakeSettingsLibrary library {FakeSettingsLibrary::Everything()};
};

TEST_F(KeysWithLibraryTest, CommandKeysActWithTheHelpMenuClosed)
{
    Focus(dialog->checkBox->findChild<QCheckBox*>());

    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Period);
    QTest::keyClick(window, Qt::Key_Comma);
    dialog->OnUIParameterChanged(KeyVXva, 8);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(library.calls.filter("RunPreferences").size(), 1);
    EXPECT_EQ(library.factoryTree->calls.filter("moveto"), QStringList({"movetoNextSetting", "movetoPreviousSetting"}));
    EXPECT_EQ(library.userTree->calls.filter("onSaveCurrentSetting").size(), 1);
    EXPECT_FALSE(CurrentMap().value(KeySEmo).toBool());
}

// The key of a character as the window system reports it, Shift for a capital letter.
std::pair<Qt::Key, Qt::KeyboardModifiers> KeyOf(QChar c)
{
    if (c.isLetter())
        return {Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A')), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier};
    if (c.isDigit())
        return {Qt::Key(Qt::Key_0 + (c.unicode() - u'0')), Qt::NoModifier};
    return {c == u' ' ? Qt::Key_Space : Qt::Key_Period, Qt::NoModifier};
}

// Types the text, key by key, into the window that has the focus, as the window system delivers
// keys: to a completion list where one shows.
void Type(const QString& text)
{
    for (const QChar c : text) {
        const auto [key, modifiers] = KeyOf(c);
        QWindow* window = QGuiApplication::focusWindow();
        ASSERT_NE(window, nullptr);
        qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, QString(c));
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, QString(c));
    }
}

// Types the name into the chooser's name field, its first "h" once the folder is listed, the rest
// once the completion list of the names it begins with shows (listShown then), and takes a whole
// name with Return (the first closes the list where it still shows); a name that lost letters,
// which the chooser would answer with a box, is left for the caller to cancel.
void TypeAndTake(QFileDialog& chooser, const QString& typed, bool& listShown)
{
    auto* nameField = chooser.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nameField, nullptr);
    nameField->clear();
    ASSERT_TRUE(velarix::test::WaitUntil([&] {
        const auto* list = chooser.findChild<QListView*>("listView");
        return list && list->model()->rowCount(list->rootIndex()) >= 2;
    }));
    const qsizetype letter = typed.indexOf(u'h');
    Type(typed.left(letter + 1));
    ASSERT_TRUE(velarix::test::WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    listShown = true;
    Type(typed.mid(letter + 1));
    EXPECT_EQ(nameField->text(), typed);
    for (int press = 0; press < 2 && chooser.isVisible() && nameField->text() == typed; ++press) {
        QWindow* window = QGuiApplication::focusWindow();
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        qt_handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    }
}

// A file dialog of the filter dialog's (the curve's "Save As" and "Open", the export's folder), open
// while the filter dialog lives, which sees every key of the program: the typed name arrives whole,
// its h, z, H, Z and blanks included, though the completion list of the names it begins with shows
// and receives the keys first. H, Z and Space still act on the preview (tests above).
TEST_F(KeysTest, NamesTypedIntoTheFileDialogsArriveWhole)
{
    const QString folder = velarix::test::HomeFile("typed names");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& name : {"hz HZ zh.f1c", "hz HZ zh 2.f1c"}) {
        QFile file(folder + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir().mkpath(folder + "/hz HZ zh") && QDir().mkpath(folder + "/hz HZ zh 2"));
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    UserPrompts qt;
    const QString curves = "Curve (*.f1c)";
    const struct
    {
        const char* name;
        std::function<QString()> open;
        QString typed;
        QString chosen;
    } rows[] = {
        {"Save As", [&] { return qt.ChooseFileToSave("Save As", "curve.f1c", curves); }, "hz HZ zh new.f1c",
         folder + "/hz HZ zh new.f1c"},
        {"Open", [&] { return qt.ChooseFileToOpen("Open", curves); }, "hz HZ zh.f1c", folder + "/hz HZ zh.f1c"},
        {"Export's folder", [&] { return qt.ChooseFolder(dialog.get(), QString(), folder + "/hz HZ zh 2"); },
         "hz HZ zh", folder + "/hz HZ zh"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        bool listShown = false;
        QTimer::singleShot(0, [&] {
            QFileDialog* chooser = nullptr;
            ASSERT_TRUE(velarix::test::WaitUntil([&] {
                chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return chooser && QGuiApplication::focusWindow() == chooser->windowHandle();
            }));
            TypeAndTake(*chooser, row.typed, listShown);
            if (chooser->isVisible())
                chooser->reject();
        });
        EXPECT_EQ(row.open(), row.chosen);
        EXPECT_TRUE(listShown);
    }
    QDir::setCurrent(startFolder);
}

} // namespace
