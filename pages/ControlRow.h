#pragma once

#include "filter/FilterParameter.h"

#include <QList>

class FilterDialog;
class GeneralFilter;
class ParameterControl;
class QGroupBox;
class QString;
class QWidget;

// One row of a page's control table: a slider, check box or colour control with its key and its
// untranslated label and tooltip. A slider offers the range of its key's row in the film's table.
struct ControlRow
{
    enum Kind
    {
        IntSlider,
        DoubleSlider,
        Checkbox,
        Color // with the eyedropper entry in its menu
    };

    Kind kind;
    int key;
    const char* label;
    const char* toolTip;
};

// The text translated in the page's context.
QString PageText(const char* context, const char* text);
// The row's control for the run, its texts translated in the context, a slider's range from the
// film's table.
ParameterControl* MakeControl(GeneralFilter& run, const ControlRow& row, const char* context,
                              const QList<FilterParameter>& table);
// Makes and places the rows' controls in the group, in order.
void AddRowsToGroup(FilterDialog& dialog, QGroupBox* group, const QList<ControlRow>& rows, const char* context,
                    const QList<FilterParameter>& table);
// Makes and places the rows' controls on the page, in order.
void AddRowsToPage(FilterDialog& dialog, QWidget* page, const QList<ControlRow>& rows, const char* context,
                   const QList<FilterParameter>& table);
