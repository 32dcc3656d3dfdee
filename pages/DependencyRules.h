#pragma once

#include <QVariant>

#include <initializer_list>

class FilterDialog;

// Enables or disables the registered controls of the keys.
void SetControlsEnabled(const FilterDialog& dialog, std::initializer_list<int> keys, bool enabled);

// Applies the rule of a changed key of the shared Focus, Grain and Age tabs, the run's current
// parameters holding the new value; withColorVariation when the Grain tab has "Color Variation".
// False when the key has no such rule.
bool ApplySharedTabRule(const FilterDialog& dialog, int key, const QVariant& value, bool withColorVariation);

// Gives the dialog the keyboard focus when no widget of the application has it, so that its keys
// keep working after a rule disabled the focused control.
void KeepKeyboardFocus(FilterDialog& dialog);
