/*
 * Builds the Black and White dialog's tabs in order: Color, Tone, Focus, Grain, IR and Age. Each
 * row gives a control kind, key, label and tip, and the texts are translated under Context. When a
 * parameter changes, UpdateDependentControls enables an ink's position and color only while its
 * strength is above 0, and the halation spread only while the halation opacity is above 0. Every
 * other key goes to the shared tab rules, and keyboard focus is then kept.
 */
#include "pages/BlackAndWhiteDialog.h"

#include "controls/ChannelMixerControl.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/parameters/FilmParameterTable.h"
#include "pages/ControlRow.h"
#include "pages/DependencyRules.h"
#include "pages/FilterPageTabs.h"

namespace {

// The translation context of the page's texts, the class name.
constexpr char Context[] = "BlackAndWhiteDialog";

} // namespace

void BlackAndWhiteDialog::CreateControls()
{
    AddColorTab();
    AddToneTab(*this, Context);
    AddFocusTab(*this, Context, BlackAndWhiteParameters());
    // The last argument is false here, where the color film dialog passes true.
    AddGrainTab(*this, Context, BlackAndWhiteParameters(), false);
    AddIrTab();
    AddAgeTab(*this, Context, BlackAndWhiteParameters());
}

void BlackAndWhiteDialog::AddColorTab()
{
    QWidget* page = AddTabPage(PageText(Context, "Color"));
    AddCommonControls(page);
    AddControlToGroup(new ChannelMixerControl(KeyBWcm), AddGroupBox(PageText(Context, "Color Conversion"), page));
    // Both inks share this position tip.
    const char* positionTip = "A low value puts this ink in the shadows.  A high value puts it in the highlights.";
    AddRowsToGroup(*this, AddGroupBox(PageText(Context, "Colorization"), page),
                   {
                       {ControlRow::IntSlider, KeyBW1s, "Ink 1 Strength", "Amount of the first ink to use"},
                       {ControlRow::IntSlider, KeyBW1p, "Ink 1 Position (Shadow/Highlight)", positionTip},
                       {ControlRow::Color, KeyBW1c, "Ink 1 Color:", "First toning ink"},
                       {ControlRow::IntSlider, KeyBW2s, "Ink 2 Strength", "Amount of the second ink to use"},
                       {ControlRow::IntSlider, KeyBW2p, "Ink 2 Position (Shadow/Highlight)", positionTip},
                       {ControlRow::Color, KeyBW2c, "Ink 2 Color:", "Second toning ink"},
                   },
                   Context, BlackAndWhiteParameters());
}

void BlackAndWhiteDialog::AddIrTab()
{
    AddRowsToPage(
        *this, AddTabPage(PageText(Context, "IR")),
        {
            {ControlRow::IntSlider, KeyIRco, "Color Contrast",
             "Darken blues (like skies) and brighten greens (like plants)"},
            {ControlRow::IntSlider, KeyIRho, "Halation Opacity", "Visibility of the glow around bright areas"},
            {ControlRow::DoubleSlider, KeyIRhg, "Halation Spread", "Size of the glow around bright areas"},
        },
        Context, BlackAndWhiteParameters());
}

void BlackAndWhiteDialog::UpdateDependentControls(int key, QVariant value)
{
    switch (key) {
    case KeyBW1s:
        // For example, a strength of 0 disables ink 1's position and color, and any value above 0
        // enables them.
        SetControlsEnabled(*this, {KeyBW1p, KeyBW1c}, value.toInt() > 0);
        break;
    case KeyBW2s:
        SetControlsEnabled(*this, {KeyBW2p, KeyBW2c}, value.toInt() > 0);
        break;
    case KeyIRho:
        SetControlsEnabled(*this, {KeyIRhg}, value.toInt() > 0);
        break;
    default:
        // Any other key goes to the shared tab rules, with the same false flag that the Grain tab
        // received.
        ApplySharedTabRule(*this, key, value, false);
    }
    // Runs after every key, whichever branch was taken.
    KeepKeyboardFocus(*this);
}
