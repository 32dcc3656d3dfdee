/*
 * Turns the rows of a page's control table into parameter controls and places them on the dialog.
 * MakeControl picks the control class from the row's kind, translates its label and tooltip in the
 * page's context, and takes a slider's range from the key's row in the film's parameter table. The
 * two Add functions hand each made control to the dialog in row order, so the table's order is the
 * on-screen order.
 */
#include "pages/ControlRow.h"

#include "controls/CheckboxControl.h"
#include "controls/ColorControl.h"
#include "controls/DoubleSliderControl.h"
#include "controls/IntSliderControl.h"
#include "dialog/FilterDialog.h"
#include "filter/GeneralFilter.h"

#include <QCoreApplication>

QString PageText(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

ParameterControl* MakeControl(GeneralFilter& run, const ControlRow& row, const char* context,
                              const QList<FilterParameter>& table)
{
    const QString label = PageText(context, row.label);
    const QString toolTip = PageText(context, row.toolTip);
    const FilterParameter* parameter = FindParameterRow(table, row.key);
    // A key with no row in the table gets a value-initialised Range, so its slider takes that
    // Range's bounds instead of failing.
    const FilterParameter::Range range = parameter ? parameter->range : FilterParameter::Range {};
    switch (row.kind) {
    case ControlRow::IntSlider:
        // The range's bounds are truncated to int, so a range of 0.5 to 10.7 gives an integer
        // slider from 0 to 10.
        return new IntSliderControl(row.key, label, toolTip, int(range.minimum), int(range.maximum));
    case ControlRow::DoubleSlider:
        return new DoubleSliderControl(row.key, label, toolTip, range.minimum, range.maximum);
    case ControlRow::Checkbox:
        return new CheckboxControl(row.key, label, toolTip);
    case ControlRow::Color:
        return new ColorControl(run.GetHostAdapter(), row.key, label, toolTip, true);
    }
    // Reached only when kind holds a value outside the four cases above.
    return nullptr;
}

void AddRowsToGroup(FilterDialog& dialog, QGroupBox* group, const QList<ControlRow>& rows, const char* context,
                    const QList<FilterParameter>& table)
{
    for (const ControlRow& row : rows)
        dialog.AddControlToGroup(MakeControl(dialog.Run(), row, context, table), group);
}

void AddRowsToPage(FilterDialog& dialog, QWidget* page, const QList<ControlRow>& rows, const char* context,
                   const QList<FilterParameter>& table)
{
    for (const ControlRow& row : rows)
        dialog.AddControlToPage(MakeControl(dialog.Run(), row, context, table), page);
}
