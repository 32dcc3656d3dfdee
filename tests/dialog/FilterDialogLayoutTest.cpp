// The dialog as built for one image: window, buttons, toolbar, zoom box, help menu, page helpers.
#include "dialog/CustomButton.h"
#include "dialog/PreviewView.h"
#include "dialog/ZoomLineEdit.h"
#include "filter/VelarixFilter.h"
#include "preview/Preview.h"
#include "tests/dialog/DialogFixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

QStringList ButtonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        texts << button->text() + " | " + button->toolTip();
    return texts;
}

QStringList MenuEntries(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions())
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return entries;
}

// With one image the dialog's window has title, maximize, close and customize hints but neither
// minimize nor context help, is named FilterDialog, has an icon, exactly two push buttons, and two
// tabs, Settings then Page.
TEST_F(DialogTest, OneImageGivesOkAndCancelAFramedWindowAndTheSettingsTabFirst)
{
    PageDialog& shown = OpenDialog();

    const Qt::WindowFlags flags = shown.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(shown.objectName(), "FilterDialog");
    EXPECT_FALSE(shown.windowIcon().isNull());
    // ButtonTexts keeps findChildren order, so this list fails on any extra, missing or reordered
    // button, and on a changed tooltip as much as a changed label.
    EXPECT_EQ(ButtonTexts(shown), QStringList({"OK | Applies the filter with the current settings.",
                                               "Cancel | Cancels the filter and closes the preview window."}));
    // findChild returns the first push button found, which must be the default one that Enter
    // activates.
    EXPECT_TRUE(shown.findChild<QPushButton*>()->isDefault());
    auto* tabs = shown.findChild<QTabWidget*>();
    // An ASSERT, not an EXPECT, so the tabText and widget calls below never use an index that does
    // not exist.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Settings");
    EXPECT_EQ(tabs->tabText(1), "Page");
    // The page scrolls inside its tab.
    auto* pageArea = qobject_cast<QScrollArea*>(tabs->widget(1));
    ASSERT_NE(pageArea, nullptr);
    EXPECT_EQ(pageArea->widget()->objectName(), "TabPage");
    // The title joins the product name and the filter's name with " | ".
    EXPECT_EQ(shown.windowTitle(), "Quillmark Velarix 3 | Color Film");
}

TEST_F(DialogTest, ToolbarHoldsTheToolsZoomBoxSplitBoxOriginalAndHelpWithTheHandChecked)
{
    PageDialog& shown = OpenDialog();

    // Exactly two CustomButtons, the two tools; the first is the checked one, and the view's
    // chosen tool agrees that it is the hand.
    const QList<CustomButton*> tools = shown.findChildren<CustomButton*>();
    ASSERT_EQ(tools.size(), 2);
    EXPECT_TRUE(tools[0]->isChecked());
    EXPECT_FALSE(tools[1]->isChecked());
    EXPECT_EQ(tools[0]->toolTip(), "Switches to the Move tool; moves the image within the preview window.");
    EXPECT_EQ(shown.View()->ChosenTool(), PreviewView::HandMode);

    auto* toolBar = shown.findChild<QToolBar*>();
    QStringList items;
    // Each toolbar action becomes "-" for a separator or the class name of its widget; an action
    // with neither is left out, so only widget items and separators are compared.
    for (QAction* action : toolBar->actions()) {
        if (action->isSeparator())
            items << "-";
        else if (QWidget* widget = toolBar->widgetForAction(action))
            items << QString::fromLatin1(widget->metaObject()->className());
    }
    EXPECT_EQ(items, QStringList({"CustomButton", "CustomButton", "-", "QToolButton", "QToolButton", "QComboBox", "-",
                                  "QComboBox", "QToolButton", "-", "QToolButton"}));
    EXPECT_EQ(toolBar->iconSize(), QSize(24, 24));

    auto* zoomField = shown.findChild<ZoomLineEdit*>();
    // The zoom field is the combo box's line edit, so its parent is the zoom box; qobject_cast
    // gives null if it is not.
    auto* zoomBox = qobject_cast<QComboBox*>(zoomField->parentWidget());
    ASSERT_NE(zoomBox, nullptr);
    QStringList entries;
    for (int i = 0; i < zoomBox->count(); ++i)
        entries << zoomBox->itemText(i);
    // Ten preset steps from 12.5% to 3200%, each double the one before; NoInsert keeps a typed
    // value from being added to the list.
    EXPECT_EQ(entries, QStringList({"12.5%", "25%", "50%", "75%", "100%", "200%", "400%", "800%", "1600%", "3200%"}));
    EXPECT_EQ(zoomBox->insertPolicy(), QComboBox::NoInsert);
    // The mask drops the vertical alignment bits, so only right alignment is compared.
    EXPECT_EQ(zoomField->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    // Found by object name; InstantPopup opens the menu on any click instead of on a separate
    // arrow.
    auto* help = shown.findChild<QToolButton*>("toolbarHelpButton");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(MenuEntries(*help->menu()),
              QStringList({"Filter Help...", "Video Tutorials...", "-", "Quillmark Home Page...",
                           "Velarix 3 Home Page...", "Quillmark Forums...", "Support...", "Newsloft Messages...", "-",
                           "Preferences...", "About Velarix 3..."}));
}

// The entry of the menu with the text, or null.
QAction* Entry(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The toolbar's narrowest: only the first item has room, the rest is in the overflow menu.
TEST_F(DialogTest, ANarrowToolbarOffersWhatItHasNoRoomForInItsOverflowMenu)
{
    PageDialog& shown = OpenDialog();
    auto* toolBar = shown.findChild<QToolBar*>();
    // The dialog must be shown and exposed before the toolbar lays out its items and decides what
    // goes to the overflow.
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // The minimum size hint's width leaves room for only the first item, here the hand tool;
    // processEvents lets the toolbar lay itself out again at that width.
    toolBar->setFixedWidth(toolBar->minimumSizeHint().width());
    QCoreApplication::processEvents();
    // qt_toolbar_ext_button is the object name Qt gives a toolbar's extension button.
    auto* overflow = toolBar->findChild<QToolButton*>("qt_toolbar_ext_button");
    ASSERT_NE(overflow, nullptr);
    ASSERT_TRUE(overflow->isVisible() && overflow->isEnabled());
    const QMenu& menu = *overflow->menu();
    // Every item after the hand tool shows up in the overflow menu, with separators where the
    // toolbar has them and the combo boxes as submenus.
    EXPECT_EQ(MenuEntries(menu),
              QStringList({"Zoom Tool", "-", "1:1", "Fit", "Zoom", "-", "Split Mode", "Original", "-", "Help"}));

    // Triggering the menu's entry selects the tool in the view and checks both the entry and the
    // second CustomButton, so the menu and the toolbar agree.
    Entry(menu, "Zoom Tool")->trigger();
    EXPECT_EQ(shown.View()->ChosenTool(), PreviewView::ZoomInMode);
    EXPECT_TRUE(Entry(menu, "Zoom Tool")->isChecked());
    EXPECT_TRUE(shown.findChildren<CustomButton*>()[1]->isChecked());

    // The Zoom entry's submenu holds the presets; 200% sets the scene's zoom to 2.0.
    Entry(*Entry(menu, "Zoom")->menu(), "200%")->trigger();
    EXPECT_EQ(shown.Scene()->GetZoom(), 2.0);

    QMenu* splitModes = Entry(menu, "Split Mode")->menu();
    EXPECT_EQ(MenuEntries(*splitModes), QStringList({"No Split", "Split Horizontally", "Split Vertically"}));
    // Index 2 is "Split Vertically", which sets split mode 2.
    splitModes->actions()[2]->trigger();
    EXPECT_EQ(shown.Scene()->GetSplitMode(), 2);

    // A menu entry cannot be held: it turns the original on and off, and shows whether it is on.
    Entry(menu, "Original")->trigger();
    EXPECT_TRUE(shown.IsOriginalShown());
    Entry(menu, "Original")->trigger();
    EXPECT_FALSE(shown.IsOriginalShown());
    // Holding the original through the toolbar's press and release is shown in the menu entry's
    // check state.
    shown.originalPressed();
    EXPECT_TRUE(Entry(menu, "Original")->isChecked());
    shown.originalReleased();
    EXPECT_FALSE(Entry(menu, "Original")->isChecked());

    // The same QMenu object, not a copy, serves both the overflow's Help entry and the help
    // button.
    EXPECT_EQ(Entry(menu, "Help")->menu(), shown.findChild<QToolButton*>("toolbarHelpButton")->menu());
}

// At the dialog's first size the toolbar has no room for all its items: its overflow button is
// found by its name and has a tooltip.
TEST_F(DialogTest, TheOverflowButtonAtTheFirstSizeHasANameAndATooltip)
{
    PageDialog& shown = OpenDialog();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    // The test depends on the dialog first opening at 800 x 600.
    ASSERT_EQ(shown.size(), QSize(800, 600));
    QCoreApplication::processEvents();

    // Looked up by accessible name; if more than one button matched, the last would be kept.
    QToolButton* overflow = nullptr;
    for (QToolButton* button : shown.findChild<QToolBar*>()->findChildren<QToolButton*>())
        if (button->accessibleName() == "More tools")
            overflow = button;
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible());
    EXPECT_EQ(overflow->toolTip(), "More tools");
    // What has no room depends on the fonts; the help menu, last, never has.
    const QStringList entries = MenuEntries(*overflow->menu());
    // An ASSERT, so last() is never called on an empty list.
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last(), "Help");
}

// A page lower than its tab scrolls; it keeps its width with the scroll bar beside it.
TEST_F(DialogTest, AFilterPageScrollsInsideItsTabAndIsNeverCutOffAtTheSide)
{
    PageDialog& shown = OpenDialog();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    auto* tabs = shown.findChild<QTabWidget*>();
    // Makes the Page tab current, so its scroll area is the one laid out and visible.
    tabs->setCurrentIndex(1);
    auto* area = qobject_cast<QScrollArea*>(tabs->widget(1));
    ASSERT_NE(area, nullptr);
    QWidget* page = area->widget();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // Only the height shrinks, to the dialog's minimum; the width stays as it was.
    shown.resize(shown.width(), shown.minimumSizeHint().height());
    QCoreApplication::processEvents();

    // The viewport is now shorter than the page needs, so the vertical bar appears. A horizontal
    // maximum of 0 together with page width equal to viewport width means the bar takes its room
    // beside the page, not from it.
    EXPECT_LT(area->viewport()->height(), page->minimumSizeHint().height());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(page->width(), page->minimumSizeHint().width());
    EXPECT_EQ(page->width(), area->viewport()->width());
}

TEST_F(DialogTest, PageHelpersRegisterTheirControlsAndTheCommonOnes)
{
    PageDialog& shown = OpenDialog();

    // ControlForKey gives the control registered under a key; slider and checkBox are the page's
    // own fields.
    EXPECT_EQ(shown.ControlForKey(KeyVXva), shown.slider);
    EXPECT_EQ(shown.ControlForKey(KeyCFsl), shown.checkBox);
    // The KeyNLnl control is registered but disabled.
    ParameterControl* newLayer = shown.ControlForKey(KeyNLnl);
    ASSERT_NE(newLayer, nullptr);
    EXPECT_FALSE(newLayer->isEnabled());
    ASSERT_NE(shown.ControlForKey(KeyIntn), nullptr);
    // The intensity control holds a spin box limited to 20 through 100.
    QSpinBox* intensityField = shown.ControlForKey(KeyIntn)->findChild<QSpinBox*>();
    ASSERT_NE(intensityField, nullptr);
    EXPECT_EQ(intensityField->minimum(), 20);
    EXPECT_EQ(intensityField->maximum(), 100);
    // The pushed starting map reached the controls.
    EXPECT_EQ(intensityField->value(), 100);
}

// A control registered again under a key replaces the first in the map; both still show the key.
TEST_F(DialogTest, ASecondControlForAKeyReplacesTheFirstAndBothShowPushedValues)
{
    PageDialog& shown = OpenDialog();
    // The second control is built outside the dialog under a key the page already uses; the test
    // deletes it itself at the end.
    auto* second = new IntSliderControl(KeyVXva, "Again", "tip", -100, 100);
    shown.RegisterControl(second);
    EXPECT_EQ(shown.ControlForKey(KeyVXva), second);

    ParameterMap setting;
    setting[KeyVXva] = -40;
    // Pushing a value through the filter reaches the replaced first control as well as the second.
    CurrentGeneralFilter->SetParameters(setting);

    EXPECT_EQ(shown.slider->findChild<QSpinBox*>()->value(), -40);
    EXPECT_EQ(second->findChild<QSpinBox*>()->value(), -40);
    delete second;
}

TEST_F(DialogTest, AFilterTypeWithoutPagesHasOnlyTheSettingsTab)
{
    // A FilterDialog built with nullptr has no pages; it gets the fixture's clock, then
    // SetupDialog builds it.
    FilterDialog plain(nullptr);
    plain.SetRedrawClock(&clock);
    plain.SetupDialog();
    ASSERT_EQ(plain.findChild<QTabWidget*>()->count(), 1);
    EXPECT_EQ(plain.findChild<QTabWidget*>()->tabText(0), "Settings");
}

} // namespace
