/*
 * Tests the preferences dialog against the QSettings store. The tests cover the defaults on an
 * empty store, loading stored values and the import status, OK writing exactly ten keys and Cancel
 * none, and the progressive preview key kept per filter. They also cover Reset restoring only the
 * checkerboard, the style choosing the page, groups and icons, and the ranges of two fields.
 * Widgets are found by object name. The fixture builds the dialog before each test body runs, so
 * tests that seed the store rebuild it.
 */
#include "library/PreferencesDialog.h"
#include "controls/ColorControl.h"
#include "controls/ColorControlSwatch.h"
#include "controls/IntSpinBox.h"
#include "tests/library/LibraryFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

namespace {

using Values = std::map<std::string, std::string>;

// Every key of the store with its value as text.
Values StoredValues()
{
    // allKeys gives grouped keys as Group/Key, so the map compares full paths.
    QSettings settings;
    Values values;
    for (const QString& key : settings.allKeys())
        values[key.toStdString()] = settings.value(key).toString().toStdString();
    return values;
}

QRgb Pixel(const QComboBox* list, int item, int x, int y)
{
    // Renders the item's icon at 16 by 16 and reads one pixel, so x and y run from 0 to 15.
    return list->itemIcon(item).pixmap(16, 16).toImage().pixel(x, y);
}

class PreferencesDialogTest : public FilterRunTest
{
protected:
    template <typename Widget>
    Widget* Find(const char* name)
    {
        auto* widget = dialog->findChild<Widget*>(QString::fromLatin1(name));
        // A missing name fails the test with the name but still returns null.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Colours are compared in their text form, which has a trailing space after the blue value.
    QString ColorText(const char* name) { return Find<ColorControl>(name)->GetColor().ToText(); }

    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }

    std::unique_ptr<PreferencesDialog> dialog = std::make_unique<PreferencesDialog>();
};

TEST_F(PreferencesDialogTest, EmptyStoreShowsTheDefaults)
{
    EXPECT_EQ(dialog->windowTitle(), "Preferences");
    EXPECT_EQ(Find<QSlider>("speed")->value(), 50);
    EXPECT_TRUE(Find<QCheckBox>("progressive")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("newLayer")->isChecked());
    EXPECT_EQ(Find<QComboBox>("frequency")->currentText(), "Weekly");
    EXPECT_FALSE(Find<QCheckBox>("prompt")->isChecked());
    EXPECT_EQ(Find<QComboBox>("style")->currentText(), "None");
    // Style None enables the checkerboard group and leaves the matte group off.
    EXPECT_TRUE(Find<QGroupBox>("checkerboard")->isEnabled());
    EXPECT_FALSE(Find<QGroupBox>("matte")->isEnabled());
    EXPECT_EQ(ColorText("color1"), "RGB: 204 204 204 ");
    EXPECT_EQ(ColorText("color2"), "RGB: 255 255 255 ");
    EXPECT_EQ(ColorText("matteColor"), "RGB: 0 255 255 ");
    EXPECT_EQ(Find<IntSpinBox>("gridSize")->value(), 8);
    EXPECT_EQ(Find<QLabel>("importStatus")->text(), "Please press the button to import \nVelarix 2 user settings.");
}

TEST_F(PreferencesDialogTest, LoadsTheStoredValuesAndTheImportStatus)
{
    {
        QSettings settings;
        settings.setValue("Favor Speed Factor", 10);
        settings.setValue("Disable Output On New Layer", true);
        settings.setValue("Newsloft/Message Check Frequency", 4);
        settings.setValue("Newsloft/Prompt Before Connecting", true);
        settings.setValue("FilterDialog/ColorFilm/Use Progressive Preview", false);
        settings.setValue("FilterDialog/ColorFilm/User Settings Imported", true);
        settings.setValue("FilterDialog/Custom Matte Color", "RGB: 1 2 3 ");
        settings.setValue("FilterDialog/Preview Checkerboard Color 1", "RGB: 4 5 6 ");
        settings.setValue("FilterDialog/Preview Checkerboard Color 2", "RGB: 7 8 9 ");
        settings.setValue("FilterDialog/Preview Matte", 4);
        settings.setValue("FilterDialog/Preview Checkerboard Size", 30);
    }
    // Rebuilt after seeding, since the dialog reads the store when it is made.
    dialog = std::make_unique<PreferencesDialog>();
    EXPECT_EQ(Find<QSlider>("speed")->value(), 10);
    EXPECT_TRUE(Find<QCheckBox>("newLayer")->isChecked());
    // Frequency 4 shows as Never.
    EXPECT_EQ(Find<QComboBox>("frequency")->currentText(), "Never");
    EXPECT_TRUE(Find<QCheckBox>("prompt")->isChecked());
    // Read from the ColorFilm key seeded above.
    EXPECT_FALSE(Find<QCheckBox>("progressive")->isChecked());
    EXPECT_EQ(Find<QLabel>("importStatus")->text(),
              "Velarix 2 user settings have already been imported.\nPress this button if you want to do it again.");
    EXPECT_EQ(ColorText("matteColor"), "RGB: 1 2 3 ");
    EXPECT_EQ(ColorText("color1"), "RGB: 4 5 6 ");
    EXPECT_EQ(ColorText("color2"), "RGB: 7 8 9 ");
    EXPECT_EQ(Find<QComboBox>("style")->currentText(), "Custom Matte");
    // Preview Matte 4 picks both the Custom Matte item and page 4 of the unnamed stacked widget.
    EXPECT_EQ(Find<QStackedWidget>("")->currentIndex(), 4);
    EXPECT_EQ(Find<IntSpinBox>("gridSize")->value(), 30);
}

TEST_F(PreferencesDialogTest, OkWritesExactlyTheTenKeys)
{
    Find<QSlider>("speed")->setValue(75);
    Find<QCheckBox>("newLayer")->setChecked(true);
    Find<QComboBox>("frequency")->setCurrentIndex(3);
    Find<QCheckBox>("prompt")->setChecked(true);
    Find<QCheckBox>("progressive")->setChecked(false);
    Find<QComboBox>("style")->setCurrentIndex(2);
    Find<IntSpinBox>("gridSize")->setValue(12);
    // Background colour 1 is checkerboard colour 1, as the expected keys show.
    emit dialog->setBackgroundColor(1, "RGB: 10 20 30 ");
    Click("ok");

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The import flag is not among the ten keys. The matte colour and second checkerboard colour
    // are written with their defaults though unchanged.
    const Values expected = {
        {"Favor Speed Factor", "75"},
        {"Disable Output On New Layer", "true"},
        {"Newsloft/Message Check Frequency", "3"},
        {"Newsloft/Prompt Before Connecting", "true"},
        {"FilterDialog/ColorFilm/Use Progressive Preview", "false"},
        {"FilterDialog/Custom Matte Color", "RGB: 0 255 255 "},
        {"FilterDialog/Preview Checkerboard Color 1", "RGB: 10 20 30 "},
        {"FilterDialog/Preview Checkerboard Color 2", "RGB: 255 255 255 "},
        {"FilterDialog/Preview Matte", "2"},
        {"FilterDialog/Preview Checkerboard Size", "12"},
    };
    EXPECT_EQ(StoredValues(), expected);
}

TEST_F(PreferencesDialogTest, CancelWritesNothing)
{
    QSettings().setValue("Favor Speed Factor", 20);
    dialog = std::make_unique<PreferencesDialog>();
    Find<QSlider>("speed")->setValue(90);
    Find<QComboBox>("style")->setCurrentIndex(1);
    Click("cancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Only the key seeded before the dialog was made remains, with its old value.
    EXPECT_EQ(StoredValues(), (Values {{"Favor Speed Factor", "20"}}));
}

TEST_F(PreferencesDialogTest, ProgressivePreviewIsKeptPerFilter)
{
    // BlackAndWhite starts false, and the first OK writes the ColorFilm key.
    QSettings().setValue("FilterDialog/BlackAndWhite/Use Progressive Preview", false);
    Find<QCheckBox>("progressive")->setChecked(false);
    Click("ok");
    run.reset();
    run.reset(CreateGeneralFilter(&host, 0, CreateFilter), DeleteGeneralFilter);
    QSettings().setValue("FilterDialog/ColorFilm/Use Progressive Preview", true);
    // ColorFilm is now true, yet the box shows unticked, so the new dialog reads the BlackAndWhite
    // key, and OK then writes that key.
    dialog = std::make_unique<PreferencesDialog>();
    EXPECT_FALSE(Find<QCheckBox>("progressive")->isChecked());
    Find<QCheckBox>("progressive")->setChecked(true);
    Click("ok");
    EXPECT_EQ(QSettings().value("FilterDialog/BlackAndWhite/Use Progressive Preview").toString(), "true");
    EXPECT_EQ(QSettings().value("FilterDialog/ColorFilm/Use Progressive Preview").toString(), "true");
}

TEST_F(PreferencesDialogTest, ResetRestoresOnlyTheCheckerboard)
{
    // Colour 3 is the matte colour, which Reset leaves alone.
    emit dialog->setBackgroundColor(1, "RGB: 1 1 1 ");
    emit dialog->setBackgroundColor(2, "RGB: 2 2 2 ");
    emit dialog->setBackgroundColor(3, "RGB: 3 3 3 ");
    Find<IntSpinBox>("gridSize")->setValue(20);
    Click("reset");
    EXPECT_EQ(ColorText("color1"), "RGB: 204 204 204 ");
    EXPECT_EQ(ColorText("color2"), "RGB: 255 255 255 ");
    EXPECT_EQ(Find<IntSpinBox>("gridSize")->value(), 8);
    EXPECT_EQ(ColorText("matteColor"), "RGB: 3 3 3 ");
    EXPECT_EQ(Find<QComboBox>("style")->currentIndex(), 0);
    // The "None" icon is drawn with the default colours again.
    EXPECT_EQ(Pixel(Find<QComboBox>("style"), 0, 3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(Find<QComboBox>("style"), 0, 10, 3), qRgb(204, 204, 204));
    // Reset changes only the dialog; nothing reaches the store.
    EXPECT_TRUE(StoredValues().empty());
}

TEST_F(PreferencesDialogTest, StyleSwitchesThePageAndTheGroups)
{
    struct Case
    {
        int style;
        bool checkerboard;
        bool matte;
    };
    auto* style = Find<QComboBox>("style");
    auto* pages = Find<QStackedWidget>("");
    // Only style 0 enables the checkerboard group, and only style 4 the matte group; ending on 0
    // restores the default.
    for (const Case& c : {Case {1, false, false}, Case {2, false, false}, Case {3, false, false}, Case {4, false, true},
                          Case {0, true, false}}) {
        style->setCurrentIndex(c.style);
        EXPECT_EQ(pages->currentIndex(), c.style);
        EXPECT_EQ(Find<QGroupBox>("checkerboard")->isEnabled(), c.checkerboard) << c.style;
        EXPECT_EQ(Find<QGroupBox>("matte")->isEnabled(), c.matte) << c.style;
    }
}

TEST_F(PreferencesDialogTest, StyleIconPixels)
{
    emit dialog->setBackgroundColor(1, "RGB: 10 20 30 ");
    emit dialog->setBackgroundColor(2, "RGB: 40 50 60 ");
    emit dialog->setBackgroundColor(3, "RGB: 70 80 90 ");
    // Redraws the style icons with the colours just set.
    dialog->UpdateUI();
    struct Case
    {
        int item;
        int x, y;
        QRgb colour;
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    auto* style = Find<QComboBox>("style");
    EXPECT_EQ(style->iconSize(), QSize(16, 16));
    // Item 0 has a black one-pixel border and white at 1 and 14. Inside, colour 2 is at (3,3) and
    // (10,10) and colour 1 at (10,3) and (3,10). Item 4 is filled with the matte colour from 2 to
    // 13.
    for (const Case& c : {
             Case {0, 0, 0, black},
             Case {0, 15, 15, black},
             Case {0, 1, 1, white},
             Case {0, 14, 14, white},
             Case {0, 3, 3, qRgb(40, 50, 60)},
             Case {0, 10, 3, qRgb(10, 20, 30)},
             Case {0, 3, 10, qRgb(10, 20, 30)},
             Case {0, 10, 10, qRgb(40, 50, 60)},
             Case {1, 0, 0, black},
             Case {1, 1, 1, white},
             Case {1, 8, 8, black},
             Case {2, 8, 8, QColor(Qt::gray).rgb()},
             Case {2, 1, 1, white},
             Case {3, 8, 8, white},
             Case {3, 0, 0, black},
             Case {4, 8, 8, qRgb(70, 80, 90)},
             Case {4, 2, 2, qRgb(70, 80, 90)},
             Case {4, 13, 13, qRgb(70, 80, 90)},
         })
        EXPECT_EQ(Pixel(style, c.item, c.x, c.y), c.colour) << c.item << " at " << c.x << "," << c.y;
}

TEST_F(PreferencesDialogTest, ColourPickedInColour1RedrawsTheNoneIcon)
{
    dialog->show();
    auto* swatch = Find<ColorControl>("color1")->findChild<ColorControlSwatch*>();
    ASSERT_NE(swatch, nullptr);
    QTest::mouseClick(swatch, Qt::LeftButton); // the host's picker answers red
    // The pick redraws the None icon at once, before OK stores it.
    EXPECT_EQ(Pixel(Find<QComboBox>("style"), 0, 10, 3), qRgb(255, 0, 0));
    Click("ok");
    EXPECT_EQ(QSettings().value("FilterDialog/Preview Checkerboard Color 1").toString(), "RGB: 255 0 0 ");
}

TEST_F(PreferencesDialogTest, FieldsStayInTheirRanges)
{
    auto* grid = Find<IntSpinBox>("gridSize");
    // The grid size clamps to 2..30 and the speed to 0..100.
    grid->setValue(1);
    EXPECT_EQ(grid->value(), 2);
    grid->setValue(31);
    EXPECT_EQ(grid->value(), 30);
    auto* speed = Find<QSlider>("speed");
    speed->setValue(101);
    EXPECT_EQ(speed->value(), 100);
    speed->setValue(-1);
    EXPECT_EQ(speed->value(), 0);
}

} // namespace
