/*
 * Builds the Color Film dialog's tabs: Color, Tone, an optional Strips tab, Focus, Grain and Age.
 * The Tone tab's curve control gets Ctrl+2 to Ctrl+5 shortcuts that switch the curve channel. The
 * Strips tab appears only when the filter's "Show Strip Tab" preference is true. It holds a color
 * system list and, for each of the three dye strips, an enable box and a dye color on one row,
 * followed by six color-range sliders. The filter color is enabled only while the filter density
 * is above 0.
 */
#include "pages/ColorFilmDialog.h"

#include "controls/ListBoxControl.h"
#include "controls/ToneCurveControl.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/PreferenceKeys.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/parameters/FilmParameterTable.h"
#include "filter/GeneralFilter.h"
#include "pages/ControlRow.h"
#include "pages/DependencyRules.h"
#include "pages/FilterPageTabs.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QShortcut>

#include <utility>

namespace {

// The translation context of the page's texts, the class name.
constexpr char Context[] = "ColorFilmDialog";

// The keys and texts of one dye strip.
struct Strip
{
    // Each field is a parameter key except the two labels, which are untranslated texts.
    int enableKey;
    int dyeKey;
    const char* enableLabel;
    const char* dyeLabel;
    int reds;
    int yellows;
    int greens;
    int cyans;
    int blues;
    int magentas;
};

// The three strips, in the order they appear on the Strips tab.
const Strip Strips[] = {
    {KeyCFs1, KeyCFd1, "Enable Dye 1", "Dye Color 1:", KeyCFr1, KeyCFy1, KeyCFg1, KeyCFc1, KeyCFb1, KeyCFm1},
    {KeyCFs2, KeyCFd2, "Enable Dye 2", "Dye Color 2:", KeyCFr2, KeyCFy2, KeyCFg2, KeyCFc2, KeyCFb2, KeyCFm2},
    {KeyCFs3, KeyCFd3, "Enable Dye 3", "Dye Color 3:", KeyCFr3, KeyCFy3, KeyCFg3, KeyCFc3, KeyCFb3, KeyCFm3},
};

QList<ControlRow> ColorRangeRows(const Strip& strip)
{
    // Reds has its own help text, while the other five ranges share "Colors Help".
    return {
        {ControlRow::IntSlider, strip.reds, "Reds", "Reds Help"},
        {ControlRow::IntSlider, strip.yellows, "Yellows", "Colors Help"},
        {ControlRow::IntSlider, strip.greens, "Greens", "Colors Help"},
        {ControlRow::IntSlider, strip.cyans, "Cyans", "Colors Help"},
        {ControlRow::IntSlider, strip.blues, "Blues", "Colors Help"},
        {ControlRow::IntSlider, strip.magentas, "Magentas", "Colors Help"},
    };
}

} // namespace

void ColorFilmDialog::CreateControls()
{
    AddColorTab();
    // AddToneTab returns the tone curve control, which receives the channel shortcuts.
    BindChannelKeys(AddToneTab(*this, Context));
    // The preference is read only when the dialog builds its controls, so a change shows in
    // dialogs built later.
    if (ShowsStripTab())
        AddStripsTab();
    AddFocusTab(*this, Context, ColorFilmParameters());
    AddGrainTab(*this, Context, ColorFilmParameters(), true);
    AddAgeTab(*this, Context, ColorFilmParameters());
}

void ColorFilmDialog::AddColorTab()
{
    QWidget* page = AddTabPage(PageText(Context, "Color"));
    AddCommonControls(page);
    AddRowsToGroup(
        *this, AddGroupBox(PageText(Context, "Color Filter"), page),
        {
            {ControlRow::IntSlider, KeyCFfd, "Density", "Higher values make the filter color the light more intensely"},
            {ControlRow::Color, KeyCFfc, "Color:", "Color of a simulated filter in front of the lens"},
            {ControlRow::IntSlider, KeyCFwa, "Cooling/Warming",
             "Positive values warm the image, negative values cool it (independent of color filtering above))"},
            {ControlRow::Checkbox, KeyCFpb, "Preserve Luminosity",
             "Prevents luminosity changes due to color filtering or cooling/warming"},
        },
        Context, ColorFilmParameters());
    AddRowsToGroup(*this, AddGroupBox(PageText(Context, "Saturation"), page),
                   {
                       {ControlRow::IntSlider, KeyCFsb, "Master", "Amount to increase/decrease saturation"},
                       {ControlRow::IntSlider, KeyCSbr, "Red", "Amount to saturate red areas"},
                       {ControlRow::IntSlider, KeyCSbg, "Green", "Amount to saturate green areas"},
                       {ControlRow::IntSlider, KeyCSbb, "Blue", "Amount to saturate blue areas"},
                   },
                   Context, ColorFilmParameters());
}

void ColorFilmDialog::BindChannelKeys(ToneCurveControl* curves)
{
    // Ctrl+2 selects the RGB curve, and Ctrl+3, Ctrl+4 and Ctrl+5 select the red, green and blue
    // curves.
    const std::pair<Qt::Key, void (ToneCurveControl::*)()> channels[] = {
        {Qt::Key_2, &ToneCurveControl::setRGBChannel},
        {Qt::Key_3, &ToneCurveControl::setRedChannel},
        {Qt::Key_4, &ToneCurveControl::setGreenChannel},
        {Qt::Key_5, &ToneCurveControl::setBlueChannel},
    };
    for (const auto& [key, slot] : channels) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // With WindowShortcut, the keys work anywhere in the dialog's window, not only while the
        // curves have focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, curves, slot);
    }
}

bool ColorFilmDialog::ShowsStripTab() const
{
    QSettings settings;
    settings.beginGroup(FilterDialogGroup);
    // The preference sits in the same per-filter group as the export folder.
    settings.beginGroup(Run().GetFilter()->GetClassName());
    // An unset preference means the tab is hidden.
    return settings.value(QStringLiteral("Show Strip Tab"), false).toBool();
}

void ColorFilmDialog::AddStripsTab()
{
    const QList<FilterParameter>& table = ColorFilmParameters();
    QWidget* page = AddTabPage(PageText(Context, "Strips"));
    // The page's layout margins are cut to 1 pixel.
    page->layout()->setContentsMargins(1, 1, 1, 1);
    auto* colorSystem =
        new ListBoxControl(KeyCGcs, PageText(Context, "Color System:"), PageText(Context, "Color System Help"));
    colorSystem->AddItem(ValueCGad, PageText(Context, "Additive"));
    colorSystem->AddItem(ValueCGsu, PageText(Context, "Subtractive"));
    AddControlToPage(colorSystem, page);
    for (const Strip& strip : Strips) {
        ParameterControl* enable = MakeControl(
            Run(), {ControlRow::Checkbox, strip.enableKey, strip.enableLabel, "Dye Color Help Help"}, Context, table);
        ParameterControl* dye =
            MakeControl(Run(), {ControlRow::Color, strip.dyeKey, strip.dyeLabel, "Dye Color Help"}, Context, table);
        // The enable box and the dye color share one horizontal row, so they are made with
        // MakeControl and registered here rather than passed as rows.
        auto* row = new QHBoxLayout;
        row->addWidget(enable);
        row->addWidget(dye);
        RegisterControl(enable);
        RegisterControl(dye);
        // The cast takes the page's layout to be a box layout.
        static_cast<QBoxLayout*>(page->layout())->addLayout(row);
        AddRowsToPage(*this, page, ColorRangeRows(strip), Context, table);
    }
}

void ColorFilmDialog::UpdateDependentControls(int key, QVariant value)
{
    // For example, a density of 0 disables the filter color.
    if (key == KeyCFfd)
        SetControlsEnabled(*this, {KeyCFfc}, value.toInt() > 0);
    else
        ApplySharedTabRule(*this, key, value, true);
    KeepKeyboardFocus(*this);
}
