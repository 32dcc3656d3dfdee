/*
 * Builds the filter's control pages and wires each control to the dialog. A page is a widget with
 * a vertical layout inside a scroll area tab; groups get their own layout. The add helpers rely on
 * those layouts when they place controls. Registering a control links its value, undo and update
 * signals to the dialog and files it under each of its keys in the control map.
 */
#include "controls/CheckboxControl.h"
#include "controls/IntSliderControl.h"
#include "core/host/IHostAdapter.h"
#include "dialog/FilterDialog.h"
#include "dialog/VerticalScrollArea.h"
#include "filter/CommonParameterTable.h"
#include "filter/GeneralFilter.h"
#include "filter/VelarixFilter.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

QWidget* FilterDialog::AddTabPage(const QString& title)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setContentsMargins(5, 5, 5, 5);
    // A tab taller than the dialog scrolls.
    controlTabs->addTab(new VerticalScrollArea(page), title);
    // The page, not the scroll area, is returned, so the add helpers can reach its layout.
    return page;
}

QGroupBox* FilterDialog::AddGroupBox(const QString& title, QWidget* page)
{
    auto* group = new QGroupBox(title);
    page->layout()->addWidget(group);
    // The layout is installed on the group, which AddControlToGroup reaches through
    // group->layout().
    new QVBoxLayout(group);
    return group;
}

ParameterControl* FilterDialog::AddControlToPage(ParameterControl* control, QWidget* page)
{
    RegisterControl(control);
    page->layout()->addWidget(control);
    return control;
}

ParameterControl* FilterDialog::AddControlToGroup(ParameterControl* control, QGroupBox* group)
{
    RegisterControl(control);
    group->layout()->addWidget(control);
    return control;
}

void FilterDialog::RegisterControl(ParameterControl* control)
{
    connect(control, SIGNAL(ValueChanged(int, QVariant)), this, SLOT(OnUIParameterChanged(int, QVariant)));
    // Every parameter change the dialog announces reaches every registered control, along with its
    // key.
    connect(this, SIGNAL(CurrentParametersChanged(int, QVariant)), control, SLOT(SetValueWithKey(int, QVariant)));
    // Each control class declares its own undo signal.
    connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
    // A control with several keys is filed once per key. A later control with the same key
    // replaces the earlier one in the map.
    for (int key : control->GetKeys())
        controls.insert(key, control);
}

void FilterDialog::AddCommonControls(QWidget* page)
{
    newLayerBox = new CheckboxControl(
        KeyNLnl, tr("Create Output In New Layer Above Current"),
        tr("Put the output on a new layer above the current one. Turn this off when recording an action! (Photoshop "
           "only)."));
    RegisterControl(newLayerBox);
    page->layout()->addWidget(newLayerBox);
    // The new-layer box can be ticked only where the host can output to a new layer.
    newLayerBox->setEnabled(host->CanOutputToNewLayer());
    if (!run->GetFilter()->SupportsIntensity())
        return;
    // The intensity slider's bounds come from the common parameter table and are cut to whole
    // numbers.
    const FilterParameter::Range range = FindParameterRow(CommonParameters(), KeyIntn)->range;
    auto* intensity =
        new IntSliderControl(KeyIntn, tr("Overall Intensity"), tr("Amount the filter will affect the image."),
                             int(range.minimum), int(range.maximum));
    AddControlToPage(intensity, page);
}
