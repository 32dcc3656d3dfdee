/*
 * Enables or disables the shared tabs' controls whose effect depends on another parameter.
 * ApplySharedTabRule switches on the changed key. Where a rule combines two parameters, it reads
 * the other one from the run's current map, which already holds the new value, so the outcome is
 * the same whichever of the two changed. SetControlsEnabled needs a registered control for every
 * key it is given.
 */
#include "pages/DependencyRules.h"

#include "controls/ParameterControl.h"
#include "core/parameters/ParameterGetters.h"
#include "dialog/FilterDialog.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"

#include <QApplication>

namespace {

// The run's current parameters, which already hold the changed value.
const ParameterMap& CurrentMap(const FilterDialog& dialog)
{
    return dialog.Run().GetParameterMap();
}

// The size controls follow the strength, and of them the automatic ones follow "Automatic" and
// the absolute size its opposite.
void ApplyGrainSizeRule(const FilterDialog& dialog, bool grainOn, bool automatic)
{
    // Film Format and Relative need both grain and Automatic. For example, strength 0.5 with
    // Automatic on enables them and disables Absolute.
    SetControlsEnabled(dialog, {KeyCGff, KeyCGsr}, grainOn && automatic);
    SetControlsEnabled(dialog, {KeyCGsa}, grainOn && !automatic);
}

} // namespace

void SetControlsEnabled(const FilterDialog& dialog, std::initializer_list<int> keys, bool enabled)
{
    for (int key : keys)
        dialog.ControlForKey(key)->setEnabled(enabled);
}

bool ApplySharedTabRule(const FilterDialog& dialog, int key, const QVariant& value, bool withColorVariation)
{
    switch (key) {
    case KeyCFsa:
        SetControlsEnabled(dialog, {KeyCFsr, KeyCFst, KeyCFsl}, value.toDouble() > 0);
        return true;
    case KeyCFbo:
        SetControlsEnabled(dialog, {KeyCFbr, KeyCFlb}, value.toInt() > 0);
        return true;
    case KeyCGst: {
        const bool grainOn = value.toDouble() > 0;
        SetControlsEnabled(dialog, {KeyCGsh, KeyCGmi, KeyCGhi, KeyCGgo}, grainOn);
        if (withColorVariation)
            SetControlsEnabled(dialog, {KeyCGgc}, grainOn);
        SetControlsEnabled(dialog, {KeyCGau}, grainOn);
        // Only the strength changed here, so Automatic's state comes from the map.
        ApplyGrainSizeRule(dialog, grainOn, GetBoolParameter(CurrentMap(dialog), KeyCGau));
        return true;
    }
    case KeyCGau:
        ApplyGrainSizeRule(dialog, GetDoubleParameter(CurrentMap(dialog), KeyCGst) > 0, value.toBool());
        return true;
    case KeyVXva:
        // The test is != 0 because a negative amount still makes a white vignette, so the other
        // vignette controls stay usable.
        SetControlsEnabled(dialog, {KeyVXvs, KeyVXrn, KeyVXvf, KeyVXda, KeyVXds}, value.toInt() != 0);
        return true;
    case KeyDSss:
        SetControlsEnabled(dialog, {KeyDSsl}, value.toInt() > 0);
        // The size control serves both dust and scratches, so it stays on while either amount is
        // above zero. For example, scratches 0 and dust 3 keep it enabled.
        SetControlsEnabled(dialog, {KeyDSsi}, GetBoolParameter(CurrentMap(dialog), KeyDSst) || value.toInt() > 0);
        return true;
    case KeyDSst:
        SetControlsEnabled(dialog, {KeyDSsi}, value.toInt() > 0 || GetIntParameter(CurrentMap(dialog), KeyDSss) > 0);
        return true;
    default:
        return false;
    }
}

void KeepKeyboardFocus(FilterDialog& dialog)
{
    // Acts only when nothing has focus, so a control the user still has focused keeps it.
    if (!QApplication::focusWidget())
        dialog.setFocus(Qt::TabFocusReason);
}
