/*
 * Builds the Tone, Focus, Grain and Age tabs that both film pages share. Each function adds a tab
 * page and fills it with groups of controls from inline row tables through AddRowsToGroup, so row
 * order is on-screen order. The Grain tab also builds its format list box by hand, and the Age tab
 * adds a random seed control. The context passed in translates every literal text, and the table
 * supplies the slider ranges. The enabling between these controls lives in ApplySharedTabRule,
 * which relies on the same keys.
 */
#include "pages/FilterPageTabs.h"

#include "controls/ListBoxControl.h"
#include "controls/RandomSeedControl.h"
#include "controls/ToneCurveControl.h"
#include "dialog/FilterDialog.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "pages/ControlRow.h"
#include "preview/Preview.h"

ToneCurveControl* AddToneTab(FilterDialog& dialog, const char* context)
{
    QWidget* page = dialog.AddTabPage(PageText(context, "Tone"));
    // Built directly rather than from a ControlRow, since it takes the run and the dialog instead
    // of a key and a range.
    auto* curves = new ToneCurveControl(&dialog.Run(), &dialog);
    // The preview scene shows the original image whenever the curve control signals it, for
    // example while one of its eyedroppers picks.
    QObject::connect(curves, &ToneCurveControl::ChangeShowOriginal, dialog.Scene(), &Preview::setShowOriginal);
    dialog.AddControlToPage(curves, page);
    // Returned so that the page can bind more behaviour to it, such as ColorFilmDialog's channel
    // keys.
    return curves;
}

void AddFocusTab(FilterDialog& dialog, const char* context, const QList<FilterParameter>& table)
{
    QWidget* page = dialog.AddTabPage(PageText(context, "Focus"));
    // An Amount above zero enables Radius, Threshold and Sharpen Brightness Only through
    // ApplySharedTabRule.
    AddRowsToGroup(dialog, dialog.AddGroupBox(PageText(context, "Sharpen"), page),
                   {
                       {ControlRow::DoubleSlider, KeyCFsa, "Amount", "Amount to apply unsharp masking"},
                       {ControlRow::DoubleSlider, KeyCFsr, "Radius",
                        "Radius for unsharp masking (relative to image size, rather than in pixels)"},
                       {ControlRow::DoubleSlider, KeyCFst, "Threshold", "Threshold for unsharp masking"},
                       {ControlRow::Checkbox, KeyCFsl, "Sharpen Brightness Only",
                        "Preserve color by sharpening only the brightness channel"},
                   },
                   context, table);
    // An Opacity above zero enables Radius and Lens Warp; at 0 both are disabled.
    AddRowsToGroup(dialog, dialog.AddGroupBox(PageText(context, "Blur"), page),
                   {
                       {ControlRow::IntSlider, KeyCFbo, "Opacity", "Visibility of the blurring effect"},
                       {ControlRow::DoubleSlider, KeyCFbr, "Radius",
                        "Distance that features are smeared (relative to image size, rather than in pixels)"},
                       {ControlRow::IntSlider, KeyCFlb, "Lens Warp",
                        "Amount the lens blurs the edges of the image relative to the center"},
                   },
                   context, table);
}

void AddGrainTab(FilterDialog& dialog, const char* context, const QList<FilterParameter>& table,
                 bool withColorVariation)
{
    QWidget* page = dialog.AddTabPage(PageText(context, "Grain"));
    // An overall strength above zero enables the three zone sliders here, and also the Type rows
    // and the Automatic box below.
    AddRowsToGroup(
        dialog, dialog.AddGroupBox(PageText(context, "Amount"), page),
        {
            {ControlRow::DoubleSlider, KeyCGst, "Overall Grain Strength", "Affects grain visibility in all areas"},
            {ControlRow::DoubleSlider, KeyCGsh, "Shadow", "Visibility of density variations in shadows"},
            {ControlRow::DoubleSlider, KeyCGmi, "Midtone", "Visibility of density variations in midtones"},
            {ControlRow::DoubleSlider, KeyCGhi, "Highlight", "Visibility of density variations in highlights"},
        },
        context, table);

    // The Type rows are collected in a list because Color Variation is added only under
    // withColorVariation. ApplySharedTabRule must be given the same flag, since it touches that
    // control only when the flag is set.
    QList<ControlRow> type {{ControlRow::IntSlider, KeyCGgo, "Roughness", "Controls the sharpness of grain edges"}};
    if (withColorVariation)
        type << ControlRow {ControlRow::IntSlider, KeyCGgc, "Color Variation",
                            "Controls how much hue and saturation change"};
    // Push Processing goes into the Type group in both films' Grain tabs.
    type << ControlRow {ControlRow::DoubleSlider, KeyBWpu, "Push Processing",
                        "Increases contrast and grain.  Slightly loses detail."};
    AddRowsToGroup(dialog, dialog.AddGroupBox(PageText(context, "Type"), page), type, context, table);

    // The Size group is kept in a variable because its controls come from three separate calls,
    // with the list box placed between the rows.
    QGroupBox* size = dialog.AddGroupBox(PageText(context, "Size"), page);
    AddRowsToGroup(dialog, size,
                   {{ControlRow::Checkbox, KeyCGau, "Automatic",
                     "When on, grain size is determined from the film format and image size"}},
                   context, table);
    // Made by hand since ControlRow has no list kind; each item pairs a stored value with its
    // translated text.
    auto* format = new ListBoxControl(
        KeyCGff, PageText(context, "Film Format:"),
        PageText(context, "Size of the film being simulated (larger format results in smaller grain)"));
    format->AddItem(ValuefiF1, PageText(context, "135 (24x36mm)"));
    format->AddItem(ValuefiF2, PageText(context, "120 (56mm tall)"));
    format->AddItem(ValuefiF3, PageText(context, "4x5 inches"));
    dialog.AddControlToGroup(format, size);
    // Relative is enabled while Automatic is on, and Absolute while it is off. Both are enabled
    // only while grain strength is above zero.
    AddRowsToGroup(dialog, size,
                   {
                       {ControlRow::DoubleSlider, KeyCGsr, "Relative",
                        "Nudges the grain size that is determined from film format and image size"},
                       {ControlRow::DoubleSlider, KeyCGsa, "Absolute Grain Size (Pixels)",
                        "Diameter of the density variations (independent of film format or image size)"},
                   },
                   context, table);
}

void AddAgeTab(FilterDialog& dialog, const char* context, const QList<FilterParameter>& table)
{
    QWidget* page = dialog.AddTabPage(PageText(context, "Age"));
    // An Amount of exactly 0 disables the five rows below it; any other amount, negative included,
    // enables them.
    AddRowsToGroup(
        dialog, dialog.AddGroupBox(PageText(context, "Vignette"), page),
        {
            {ControlRow::IntSlider, KeyVXva, "Amount",
             "Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative values create a "
             "white vignette, positive values create a black vignette."},
            {ControlRow::IntSlider, KeyVXvs, "Size",
             "The radius of the vignette. Negative values shrink the vignette, positive values enlarge it."},
            {ControlRow::IntSlider, KeyVXrn, "Roundness",
             "Controls the shape of the vignette. Negative values make it square, positive values make it circular."},
            {ControlRow::IntSlider, KeyVXvf, "Softness", "Controls how abruptly the image fades out."},
            {ControlRow::IntSlider, KeyVXda, "Distortion Amount",
             "Randomly displace the edge of the vignette for a more handmade look."},
            {ControlRow::IntSlider, KeyVXds, "Distortion Lump Size", "Distortion Lump Size"},
        },
        context, table);
    // Dust/Scratch Size stays enabled while either Dust Amount or Scratch Amount is above zero.
    // Scratch Length follows Scratch Amount alone.
    AddRowsToGroup(
        dialog, dialog.AddGroupBox(PageText(context, "Dust and Scratches"), page),
        {
            {ControlRow::IntSlider, KeyDSst, "Dust Amount", "Add dust particles to the image for an aged look"},
            {ControlRow::IntSlider, KeyDSsi, "Dust/Scratch Size",
             "Controls the size and spacing of the dust and scratches"},
            {ControlRow::IntSlider, KeyDSss, "Scratch Amount", "Add scratches to the image for an aged look"},
            {ControlRow::IntSlider, KeyDSsl, "Scratch Length", "Average length of the scratches"},
        },
        context, table);
    // Placed on the page below both groups. It takes the run rather than a range from the table.
    dialog.AddControlToPage(new RandomSeedControl(&dialog.Run(), KeyRndS), page);
}
