// The dialog as built for one image: window, buttons, toolbar, zoom box, help menu, page helpers.
#include "dialog/CustomButton.h"
#include "dialog/PreviewView.h"
#include "dialog/ZoomLineEdit.h"
#include "filter/VelarixFilter.h"
#include "tests/dialog/DialogFixture.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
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
    EXPECT_EQ(ButtonTexts(shown), QStringList({"OK | Applies the filter with the current settings.",
                                               "Cancel | Cancels the filter and closes the preview window."}));
    EXPECT_TRUE(shown.findChild<QPushButton*>()->isDefault());
    auto* tabs = shown.findChild<QTabWidget*>();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Settings");
    EXPECT_EQ(tabs->tabText(1), "Page");
    EXPECT_EQ(tabs->widget(1)->objectName(), "TabPage");
    EXPECT_EQ(shown.windowTitle(), "Quillmark Velarix 3 | Color Film");
}

TEST_F(DialogTest, ToolbarHoldsTheToolsZoomBoxSplitBoxOriginalAndHelpWithTheHandChecked)
{
    PageDialog& shown = OpenDialog();

    const QList<CustomButton*> tools = shown.findChildren<CustomButton*>();
    ASSERT_EQ(tools.size(), 2);
    EXPECT_TRUE(tools[0]->isChecked());
    EXPECT_FALSE(tools[1]->isChecked());
    EXPECT_EQ(tools[0]->toolTip(), "Switches to the Move tool; moves the image within the preview window.");
    EXPECT_EQ(shown.View()->ChosenTool(), PreviewView::HandMode);

    auto* toolBar = shown.findChild<QToolBar*>();
    QStringList items;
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
    auto* zoomBox = qobject_cast<QComboBox*>(zoomField->parentWidget());
    ASSERT_NE(zoomBox, nullptr);
    QStringList entries;
    for (int i = 0; i < zoomBox->count(); ++i)
        entries << zoomBox->itemText(i);
    EXPECT_EQ(entries, QStringList({"12.5%", "25%", "50%", "75%", "100%", "200%", "400%", "800%", "1600%", "3200%"}));
    EXPECT_EQ(zoomBox->insertPolicy(), QComboBox::NoInsert);
    EXPECT_EQ(zoomField->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    auto* help = shown.findChild<QToolButton*>("toolbarHelpButton");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(MenuEntries(*help->menu()),
              QStringList({"Filter Help...", "Video Tutorials...", "-", "Quillmark Home Page...",
                           "Velarix 3 Home Page...", "Quillmark Forums...", "Support...", "Newsloft Messages...", "-",
                           "Preferences...", "About Velarix 3..."}));
}

TEST_F(DialogTest, PageHelpersRegisterTheirControlsAndTheCommonOnes)
{
    PageDialog& shown = OpenDialog();

    EXPECT_EQ(shown.ControlForKey(KeyVXva), shown.slider);
    EXPECT_EQ(shown.ControlForKey(KeyCFsl), shown.checkBox);
    ParameterControl* newLayer = shown.ControlForKey(KeyNLnl);
    ASSERT_NE(newLayer, nullptr);
    EXPECT_FALSE(newLayer->isEnabled());
    ASSERT_NE(shown.ControlForKey(KeyIntn), nullptr);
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
    auto* second = new IntSliderControl(KeyVXva, "Again", "tip", -100, 100);
    shown.RegisterControl(second);
    EXPECT_EQ(shown.ControlForKey(KeyVXva), second);

    ParameterMap setting;
    setting[KeyVXva] = -40;
    CurrentGeneralFilter->SetParameters(setting);

    EXPECT_EQ(shown.slider->findChild<QSpinBox*>()->value(), -40);
    EXPECT_EQ(second->findChild<QSpinBox*>()->value(), -40);
    delete second;
}

TEST_F(DialogTest, AFilterTypeWithoutPagesHasOnlyTheSettingsTab)
{
    FilterDialog plain(nullptr);
    plain.SetRedrawClock(&clock);
    plain.SetupDialog();
    ASSERT_EQ(plain.findChild<QTabWidget*>()->count(), 1);
    EXPECT_EQ(plain.findChild<QTabWidget*>()->tabText(0), "Settings");
}

} // namespace
