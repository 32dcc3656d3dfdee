#pragma once

#include <QList>

class FilterDialog;
class ParameterControl;
class QGroupBox;
class QString;
class QWidget;

// One row of a page's control table: a slider, check box or colour control with its key, its
// untranslated label and tooltip and, for sliders, its range.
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
    double minimum = 0;
    double maximum = 0;
};

// The text translated in the page's context.
QString PageText(const char* context, const char* text);
// The row's control, its texts translated in the context.
ParameterControl* MakeControl(const ControlRow& row, const char* context);
// Makes and places the rows' controls in the group, in order.
void AddRowsToGroup(FilterDialog& dialog, QGroupBox* group, const QList<ControlRow>& rows, const char* context);
// Makes and places the rows' controls on the page, in order.
void AddRowsToPage(FilterDialog& dialog, QWidget* page, const QList<ControlRow>& rows, const char* context);
