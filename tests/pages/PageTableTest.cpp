// The tabs, groups and controls of both filter pages against a table written from the pages'
// own tables: order, control class, label, range, tooltip, group and tab of every key.
#include "controls/ToneCurveControl.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/FilmKind.h"
#include "filter/VelarixFilter.h"
#include "tests/pages/PageFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QSpinBox>

#include <string>
#include <vector>

namespace {

// One expected control. It gives the tab and group box titles the control sits under, the key it
// edits, its class name as the meta-object reports it, and the texts and slider range it must
// show.
struct Row
{
    const char* tab;
    const char* group; // "" when the control sits on the tab itself
    // This key must also be the first of the control's GetKeys.
    int key;
    const char* controlClass;
    // A null label skips the label check. A null toolTip likewise skips the tooltip check.
    const char* label; // null for controls that show their own texts
    const char* toolTip;
    // For controls without a slider, minimum and maximum stay 0. Equal bounds skip the range check
    // in ExpectPage.
    double minimum = 0;
    double maximum = 0;
};

using Rows = std::vector<Row>;

// Both Ink Position sliders share this tooltip.
const char* const Position = "A low value puts this ink in the shadows.  A high value puts it in the highlights.";

// The Color tab of the Color Film page in layout order: two controls directly on the tab, then the
// Color Filter and Saturation group boxes.
Rows ColorFilmColorTab()
{
    return {
        {"Color", "", KeyNLnl, "CheckboxControl", "Create Output In New Layer Above Current",
         "Put the output on a new layer above the current one. Turn this off when recording an action! (Photoshop "
         "only)."},
        {"Color", "", KeyIntn, "IntSliderControl", "Overall Intensity", "Amount the filter will affect the image.", 20,
         100},
        {"Color", "Color Filter", KeyCFfd, "IntSliderControl", "Density",
         "Higher values make the filter color the light more intensely", 0, 100},
        {"Color", "Color Filter", KeyCFfc, "ColorControl",
         "Color:", "Color of a simulated filter in front of the lens"},
        {"Color", "Color Filter", KeyCFwa, "IntSliderControl", "Cooling/Warming",
         "Positive values warm the image, negative values cool it (independent of color filtering above))", -100, 100},
        {"Color", "Color Filter", KeyCFpb, "CheckboxControl", "Preserve Luminosity",
         "Prevents luminosity changes due to color filtering or cooling/warming"},
        {"Color", "Saturation", KeyCFsb, "IntSliderControl", "Master", "Amount to increase/decrease saturation", -100,
         100},
        {"Color", "Saturation", KeyCSbr, "IntSliderControl", "Red", "Amount to saturate red areas", -100, 100},
        {"Color", "Saturation", KeyCSbg, "IntSliderControl", "Green", "Amount to saturate green areas", -100, 100},
        {"Color", "Saturation", KeyCSbb, "IntSliderControl", "Blue", "Amount to saturate blue areas", -100, 100},
    };
}

// The first two rows match Color Film's. The channel mixer has a null label and tooltip, so only
// its place, class and key are checked.
Rows BlackAndWhiteColorTab()
{
    return {
        {"Color", "", KeyNLnl, "CheckboxControl", "Create Output In New Layer Above Current",
         "Put the output on a new layer above the current one. Turn this off when recording an action! (Photoshop "
         "only)."},
        {"Color", "", KeyIntn, "IntSliderControl", "Overall Intensity", "Amount the filter will affect the image.", 20,
         100},
        {"Color", "Color Conversion", KeyBWcm, "ChannelMixerControl", nullptr, nullptr},
        {"Color", "Colorization", KeyBW1s, "IntSliderControl", "Ink 1 Strength", "Amount of the first ink to use", 0,
         100},
        {"Color", "Colorization", KeyBW1p, "IntSliderControl", "Ink 1 Position (Shadow/Highlight)", Position, 0, 100},
        {"Color", "Colorization", KeyBW1c, "ColorControl", "Ink 1 Color:", "First toning ink"},
        {"Color", "Colorization", KeyBW2s, "IntSliderControl", "Ink 2 Strength", "Amount of the second ink to use", 0,
         100},
        {"Color", "Colorization", KeyBW2p, "IntSliderControl", "Ink 2 Position (Shadow/Highlight)", Position, 0, 100},
        {"Color", "Colorization", KeyBW2c, "ColorControl", "Ink 2 Color:", "Second toning ink"},
    };
}

// Both films show a single tone curve control on the Tone tab, outside any group.
Rows ToneTab()
{
    return {{"Tone", "", KeyCErg, "ToneCurveControl", nullptr, nullptr}};
}

Rows StripsTab()
{
    // The colour system list comes first, directly on the tab.
    Rows rows {{"Strips", "", KeyCGcs, "ListBoxControl", "Color System:", "Color System Help"}};
    // The keys of the three dyes, one row per dye, in page order: enable, colour, then six hue
    // sliders.
    const int keys[3][8] = {
        {KeyCFs1, KeyCFd1, KeyCFr1, KeyCFy1, KeyCFg1, KeyCFc1, KeyCFb1, KeyCFm1},
        {KeyCFs2, KeyCFd2, KeyCFr2, KeyCFy2, KeyCFg2, KeyCFc2, KeyCFb2, KeyCFm2},
        {KeyCFs3, KeyCFd3, KeyCFr3, KeyCFy3, KeyCFg3, KeyCFc3, KeyCFb3, KeyCFm3},
    };
    const char* const enableLabels[3] = {"Enable Dye 1", "Enable Dye 2", "Enable Dye 3"};
    const char* const dyeLabels[3] = {"Dye Color 1:", "Dye Color 2:", "Dye Color 3:"};
    // Appends eight rows per dye, so the tab holds 1 + 3 × 8 = 25 rows, 18 of them sliders.
    for (int s = 0; s < 3; ++s) {
        const int* k = keys[s];
        rows.insert(rows.end(), {
                                    {"Strips", "", k[0], "CheckboxControl", enableLabels[s], "Dye Color Help Help"},
                                    {"Strips", "", k[1], "ColorControl", dyeLabels[s], "Dye Color Help"},
                                    {"Strips", "", k[2], "IntSliderControl", "Reds", "Reds Help", -200, 200},
                                    {"Strips", "", k[3], "IntSliderControl", "Yellows", "Colors Help", -200, 200},
                                    {"Strips", "", k[4], "IntSliderControl", "Greens", "Colors Help", -200, 200},
                                    {"Strips", "", k[5], "IntSliderControl", "Cyans", "Colors Help", -200, 200},
                                    {"Strips", "", k[6], "IntSliderControl", "Blues", "Colors Help", -200, 200},
                                    {"Strips", "", k[7], "IntSliderControl", "Magentas", "Colors Help", -200, 200},
                                });
    }
    return rows;
}

// Both films share these Focus tab rows. The two Radius sliders start at 1, not 0.
Rows FocusTab()
{
    return {
        {"Focus", "Sharpen", KeyCFsa, "DoubleSliderControl", "Amount", "Amount to apply unsharp masking", 0, 100},
        {"Focus", "Sharpen", KeyCFsr, "DoubleSliderControl", "Radius",
         "Radius for unsharp masking (relative to image size, rather than in pixels)", 1, 100},
        {"Focus", "Sharpen", KeyCFst, "DoubleSliderControl", "Threshold", "Threshold for unsharp masking", 0, 100},
        {"Focus", "Sharpen", KeyCFsl, "CheckboxControl", "Sharpen Brightness Only",
         "Preserve color by sharpening only the brightness channel"},
        {"Focus", "Blur", KeyCFbo, "IntSliderControl", "Opacity", "Visibility of the blurring effect", 0, 100},
        {"Focus", "Blur", KeyCFbr, "DoubleSliderControl", "Radius",
         "Distance that features are smeared (relative to image size, rather than in pixels)", 1, 100},
        {"Focus", "Blur", KeyCFlb, "IntSliderControl", "Lens Warp",
         "Amount the lens blurs the edges of the image relative to the center", 0, 100},
    };
}

Rows GrainTab(bool colorFilm)
{
    Rows rows {
        {"Grain", "Amount", KeyCGst, "DoubleSliderControl", "Overall Grain Strength",
         "Affects grain visibility in all areas", 0, 200},
        {"Grain", "Amount", KeyCGsh, "DoubleSliderControl", "Shadow", "Visibility of density variations in shadows", 0,
         100},
        {"Grain", "Amount", KeyCGmi, "DoubleSliderControl", "Midtone", "Visibility of density variations in midtones",
         0, 100},
        {"Grain", "Amount", KeyCGhi, "DoubleSliderControl", "Highlight",
         "Visibility of density variations in highlights", 0, 100},
        {"Grain", "Type", KeyCGgo, "IntSliderControl", "Roughness", "Controls the sharpness of grain edges", 0, 100},
    };
    // Only Color Film has Color Variation, placed right after Roughness in the Type group.
    if (colorFilm)
        rows.push_back({"Grain", "Type", KeyCGgc, "IntSliderControl", "Color Variation",
                        "Controls how much hue and saturation change", 0, 100});
    // The remaining Type and Size rows are common to both films. Bounds such as 0.2 to 5 are why
    // the ranges are held and compared as doubles.
    rows.insert(rows.end(),
                {
                    {"Grain", "Type", KeyBWpu, "DoubleSliderControl", "Push Processing",
                     "Increases contrast and grain.  Slightly loses detail.", 0, 3},
                    {"Grain", "Size", KeyCGau, "CheckboxControl", "Automatic",
                     "When on, grain size is determined from the film format and image size"},
                    {"Grain", "Size", KeyCGff, "ListBoxControl",
                     "Film Format:", "Size of the film being simulated (larger format results in smaller grain)"},
                    {"Grain", "Size", KeyCGsr, "DoubleSliderControl", "Relative",
                     "Nudges the grain size that is determined from film format and image size", 0.2, 5},
                    {"Grain", "Size", KeyCGsa, "DoubleSliderControl", "Absolute Grain Size (Pixels)",
                     "Diameter of the density variations (independent of film format or image size)", 1, 15},
                });
    return rows;
}

// Only the Black and White page lists the IR tab.
Rows IrTab()
{
    return {
        {"IR", "", KeyIRco, "IntSliderControl", "Color Contrast",
         "Darken blues (like skies) and brighten greens (like plants)", 0, 100},
        {"IR", "", KeyIRho, "IntSliderControl", "Halation Opacity", "Visibility of the glow around bright areas", 0,
         100},
        {"IR", "", KeyIRhg, "DoubleSliderControl", "Halation Spread", "Size of the glow around bright areas", 1, 100},
    };
}

// Both pages end with the Age tab. The random seed control's label is not checked, but its tooltip
// is.
Rows AgeTab()
{
    return {
        {"Age", "Vignette", KeyVXva, "IntSliderControl", "Amount",
         "Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative values create a "
         "white vignette, positive values create a black vignette.",
         -100, 100},
        {"Age", "Vignette", KeyVXvs, "IntSliderControl", "Size",
         "The radius of the vignette. Negative values shrink the vignette, positive values enlarge it.", -100, 100},
        {"Age", "Vignette", KeyVXrn, "IntSliderControl", "Roundness",
         "Controls the shape of the vignette. Negative values make it square, positive values make it circular.", -100,
         100},
        {"Age", "Vignette", KeyVXvf, "IntSliderControl", "Softness", "Controls how abruptly the image fades out.", 0,
         100},
        {"Age", "Vignette", KeyVXda, "IntSliderControl", "Distortion Amount",
         "Randomly displace the edge of the vignette for a more handmade look.", 0, 100},
        {"Age", "Vignette", KeyVXds, "IntSliderControl", "Distortion Lump Size", "Distortion Lump Size", 1, 100},
        {"Age", "Dust and Scratches", KeyDSst, "IntSliderControl", "Dust Amount",
         "Add dust particles to the image for an aged look", 0, 100},
        {"Age", "Dust and Scratches", KeyDSsi, "IntSliderControl", "Dust/Scratch Size",
         "Controls the size and spacing of the dust and scratches", 1, 100},
        {"Age", "Dust and Scratches", KeyDSss, "IntSliderControl", "Scratch Amount",
         "Add scratches to the image for an aged look", 0, 100},
        {"Age", "Dust and Scratches", KeyDSsl, "IntSliderControl", "Scratch Length", "Average length of the scratches",
         0, 100},
        {"Age", "", KeyRndS, "RandomSeedControl", nullptr, "Controls the random aspect of the filter"},
    };
}

// Joins the tab lists in the given order, which must match the order in which PlacedWidgets visits
// the tabs.
Rows Concatenated(std::initializer_list<Rows> parts)
{
    Rows all;
    for (const Rows& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A widget found on a tab, in layout order: a parameter control (null for anything else), the
// group box that holds it and whether it shares a row with its neighbours.
struct Placed
{
    // The text of the tab the widget was found on.
    QString tab;
    // The title of the nearest enclosing group box, or empty directly on the tab.
    QString group;
    // Null when the widget is not a ParameterControl, so ExpectPage's comparison fails for stray
    // widgets.
    ParameterControl* control;
    // True when the widget sits in a nested layout, that is, on a row with other widgets.
    bool inRow;
};

// Visits layout items depth first, in index order, and appends one entry per widget. A nested
// layout keeps the current group and marks its widgets as in a row. A group box replaces the group
// with its title and resets inRow to false. Items that are neither a layout nor a widget, such as
// spacers, are skipped. For example, a group Sharpen holding a row layout of two controls yields
// two entries with group Sharpen and inRow true.
void Walk(QLayout* layout, const QString& tab, const QString& group, bool inRow, QList<Placed>& placed)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QLayout* inner = item->layout()) {
            Walk(inner, tab, group, true, placed);
        } else if (auto* box = qobject_cast<QGroupBox*>(item->widget())) {
            Walk(box->layout(), tab, box->title(), false, placed);
        } else if (item->widget()) {
            placed << Placed {tab, group, qobject_cast<ParameterControl*>(item->widget()), inRow};
        }
    }
}

// Uses the check box text when the control has a check box. Otherwise it uses the first QLabel
// that findChild returns, so controls without a check box must contain a label.
QString LabelOf(ParameterControl* control)
{
    if (auto* box = control->findChild<QCheckBox*>())
        return box->text();
    return control->findChild<QLabel*>()->text();
}

QString ToolTipOf(ParameterControl* control)
{
    // The list box carries its tooltip on its label and its list.
    if (auto* list = control->findChild<QComboBox*>(); list && control->inherits("ListBoxControl"))
        return list->toolTip();
    // All other controls carry their tooltip on the control itself.
    return control->toolTip();
}

// The range of a slider control's number field.
std::pair<double, double> RangeOf(ParameterControl* control)
{
    // Int sliders hold a QSpinBox, and any other control is expected to hold a QDoubleSpinBox. The
    // int bounds convert to double so both compare against Row's bounds.
    if (auto* field = control->findChild<QSpinBox*>())
        return {field->minimum(), field->maximum()};
    auto* field = control->findChild<QDoubleSpinBox*>();
    return {field->minimum(), field->maximum()};
}

// Returns the text and integer data of each list entry in list order. The test below checks the
// data against four-character codes.
std::vector<std::pair<std::string, int>> Entries(ParameterControl* control)
{
    auto* list = control->findChild<QComboBox*>();
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < list->count(); ++i)
        entries.emplace_back(list->itemText(i).toStdString(), list->itemData(i).toInt());
    return entries;
}

// Unpacks a four-character code, most significant byte first, into a readable trace name. For
// example, 0x41424344 gives "ABCD".
std::string KeyName(int key)
{
    return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

class PageTables : public PageTest
{
protected:
    // Starts at tab 1, skipping the Settings tab at index 0, which no Row describes.
    QList<Placed> PlacedWidgets()
    {
        QList<Placed> placed;
        for (int i = 1; i < Tabs()->count(); ++i)
            Walk(Page(i)->layout(), Tabs()->tabText(i), QString(), false, placed);
        return placed;
    }

    // Compares the placed widgets one by one with the expected rows.
    void ExpectPage(const Rows& rows)
    {
        const QList<Placed> placed = PlacedWidgets();
        // The counts must match before indexing, so placed[i] stays in range. ASSERT stops the
        // test otherwise.
        ASSERT_EQ(placed.size(), qsizetype(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(KeyName(row.key));
            ParameterControl* control = Control(row.key);
            ASSERT_NE(control, nullptr);
            // The widget at the same position must be the control found by key, so order and
            // membership are checked together.
            EXPECT_EQ(placed[i].control, control) << "position " << i;
            EXPECT_EQ(placed[i].tab.toStdString(), row.tab);
            EXPECT_EQ(placed[i].group.toStdString(), row.group);
            EXPECT_STREQ(control->metaObject()->className(), row.controlClass);
            // For the tone curve control, which holds four keys, KeyCErg must come first.
            EXPECT_EQ(control->GetKeys().first(), row.key);
            if (row.label) {
                EXPECT_EQ(LabelOf(control).toStdString(), row.label);
            }
            if (row.toolTip) {
                EXPECT_EQ(ToolTipOf(control).toStdString(), row.toolTip);
            }
            if (row.minimum != row.maximum) {
                EXPECT_EQ(RangeOf(control), std::make_pair(row.minimum, row.maximum));
            }
        }
    }
};

TEST_F(PageTables, ColorFilmWithoutStripTab)
{
    Open(ColorFilmType);
    EXPECT_EQ(TabTitles(), QStringList({"Settings", "Color", "Tone", "Focus", "Grain", "Age"}));
    ExpectPage(Concatenated({ColorFilmColorTab(), ToneTab(), FocusTab(), GrainTab(true), AgeTab()}));
    // Without the strip tab, neither the colour system list nor any dye key has a control.
    for (int key : {KeyCGcs, KeyCFs1, KeyCFd2, KeyCFr3, KeyCFm1})
        EXPECT_EQ(Control(key), nullptr) << KeyName(key);
}

TEST_F(PageTables, ColorFilmWithStripTab)
{
    Open(ColorFilmType, true);
    EXPECT_EQ(TabTitles(), QStringList({"Settings", "Color", "Tone", "Strips", "Focus", "Grain", "Age"}));
    ExpectPage(Concatenated({ColorFilmColorTab(), ToneTab(), StripsTab(), FocusTab(), GrainTab(true), AgeTab()}));

    // One colour-system list, three rows of check box and colour control, eighteen sliders.
    QList<Placed> strips;
    // Keeps only the Strips tab entries, which are still in layout order.
    for (const Placed& widget : PlacedWidgets())
        if (widget.tab == "Strips")
            strips << widget;
    int inRows = 0;
    int sliders = 0;
    for (const Placed& widget : strips) {
        inRows += widget.inRow;
        sliders += widget.control->inherits("IntSliderControl");
    }
    // Each dye's check box and colour control share a row: 3 × 2 = 6.
    EXPECT_EQ(inRows, 6);
    EXPECT_EQ(sliders, 18);
    // Entry 0 is the colour system list, entries 1 and 2 are dye 1's check box and colour control
    // on one row, and entry 3, the Reds slider, sits below them.
    EXPECT_TRUE(strips[1].inRow && strips[2].inRow && !strips[3].inRow);
    // Here index 3 is the Strips tab (Settings, Color, Tone, Strips) with margins of 1, while the
    // Tone page at index 2 keeps margins of 5.
    EXPECT_EQ(Page(3)->layout()->contentsMargins(), QMargins(1, 1, 1, 1));
    EXPECT_EQ(Page(2)->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
}

TEST_F(PageTables, BlackAndWhiteWhateverTheStoreHolds)
{
    // Asking for the strip tab still gives Black and White no Strips tab.
    Open(BlackAndWhiteType, true);
    EXPECT_EQ(TabTitles(), QStringList({"Settings", "Color", "Tone", "Focus", "Grain", "IR", "Age"}));
    ExpectPage(Concatenated({BlackAndWhiteColorTab(), ToneTab(), FocusTab(), GrainTab(false), IrTab(), AgeTab()}));
    for (int key : {KeyCGgc, KeyCGcs, KeyCFfd, KeyCFs1})
        EXPECT_EQ(Control(key), nullptr) << KeyName(key);
}

TEST_F(PageTables, OtherFilterTypesGiveOnlyTheSettingsTab)
{
    Open(ColorFilmType);
    // Type numbers equal to FilmKinds().size() and -1 both produce a plain FilterDialog with only
    // the Settings tab.
    for (int type : {static_cast<int>(FilmKinds().size()), -1}) {
        std::shared_ptr<FilterDialog> plain = CreateFilterDialog(nullptr, type);
        plain->SetupDialog();
        EXPECT_STREQ(plain->metaObject()->className(), "FilterDialog");
        EXPECT_EQ(plain->findChild<QTabWidget*>()->count(), 1);
        EXPECT_EQ(plain->findChild<QTabWidget*>()->tabText(0), "Settings");
    }
    // The fixture's dialog, opened before the loop, is still a ColorFilmDialog after the plain
    // dialogs are built.
    EXPECT_STREQ(dialog->metaObject()->className(), "ColorFilmDialog");
}

TEST_F(PageTables, EveryFilmOfTheTableHasItsPage)
{
    for (const FilmKind& film : FilmKinds()) {
        Open(film.TypeNumber());
        // The dialog class name is the film's className followed by "Dialog".
        EXPECT_EQ(dialog->metaObject()->className(), std::string(film.className) + "Dialog");
    }
}

TEST_F(PageTables, ToneCurveControlHoldsTheFourCurveKeysAndItsPageChannels)
{
    for (int type : {ColorFilmType, BlackAndWhiteType}) {
        SCOPED_TRACE(type);
        // Resets between types so that each Open builds a fresh dialog.
        dialog.reset();
        Open(type);
        ParameterControl* curves = Control(KeyCErg);
        // The three colour curve keys resolve to the same control as KeyCErg.
        for (int key : {KeyCEre, KeyCEgr, KeyCEbl})
            EXPECT_EQ(Control(key), curves);
        auto* channels = curves->findChild<QComboBox*>(QStringLiteral("channelChoice"));
        QStringList entries;
        for (int i = 0; i < channels->count(); ++i)
            entries << channels->itemText(i);
        // Color Film offers four channels, and Black and White offers only Gray.
        EXPECT_EQ(entries,
                  type == ColorFilmType ? QStringList({"RGB", "Red", "Green", "Blue"}) : QStringList({"Gray"}));
    }
}

TEST_F(PageTables, FilmFormatAndColorSystemEntriesKeepTheirOrder)
{
    Open(ColorFilmType, true);
    const std::vector<std::pair<std::string, int>> formats {
        {"135 (24x36mm)", FourCharCode("fiF1")},
        {"120 (56mm tall)", FourCharCode("fiF2")},
        {"4x5 inches", FourCharCode("fiF3")},
    };
    // Both lists must keep this exact order and these codes.
    EXPECT_EQ(Entries(Control(KeyCGff)), formats);
    const std::vector<std::pair<std::string, int>> systems {{"Additive", FourCharCode("CGad")},
                                                            {"Subtractive", FourCharCode("CGsu")}};
    EXPECT_EQ(Entries(Control(KeyCGcs)), systems);

    // Setting the format to the third entry through the filter must not reorder the list entries.
    ParameterMap chosen = CurrentMap();
    chosen[KeyCGff] = FourCharCode("fiF3");
    CurrentGeneralFilter->SetParameters(chosen);
    EXPECT_EQ(Entries(Control(KeyCGff)), formats);

    auto* list = Control(KeyCGff)->findChild<QComboBox*>();
    // Choosing index 0 and then 2 forces a real change. The map must end with the third entry's
    // code.
    list->setCurrentIndex(0);
    list->setCurrentIndex(2);
    EXPECT_EQ(CurrentMap().value(KeyCGff), QVariant(FourCharCode("fiF3")));
}

} // namespace
