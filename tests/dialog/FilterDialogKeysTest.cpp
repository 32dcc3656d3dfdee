// Keys through the dialog's window as the window system delivers them: Space, H and Z for the
// preview wherever the focus is, except in text fields; Return in a field never presses OK.
#include "dialog/CustomButton.h"
#include "dialog/PreviewView.h"
#include "dialog/ZoomLineEdit.h"
#include "preview/Preview.h"
#include "tests/dialog/DialogFixture.h"
#include "tests/support/Waiting.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTest>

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

} // namespace
