#pragma once

#include "filter/FilterParameter.h"

class FilterDialog;
class ToneCurveControl;

// The Tone, Focus, Grain and Age tabs that both film pages share. Each appends its tab to the
// dialog's control tabs and fills it; the texts are translated in the calling page's context, the
// sliders' ranges are those of their keys in the film's parameter table.

// The tone-curve editor, which shows the original image while one of its eyedroppers picks.
ToneCurveControl* AddToneTab(FilterDialog& dialog, const char* context);
// The Sharpen and Blur groups.
void AddFocusTab(FilterDialog& dialog, const char* context, const QList<FilterParameter>& table);
// The Amount, Type and Size groups; the Type group holds "Color Variation" when withColorVariation.
void AddGrainTab(FilterDialog& dialog, const char* context, const QList<FilterParameter>& table,
                 bool withColorVariation);
// The Vignette and Dust and Scratches groups, with the random seed below them.
void AddAgeTab(FilterDialog& dialog, const char* context, const QList<FilterParameter>& table);
