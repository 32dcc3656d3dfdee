/*
 * Presents one boolean parameter as a check box: any change of its state is reported with
 * ValueChanged as true or false, each click also asks for an undo step, and SetValueWithKey acts
 * only on this control's key.
 */
#include "controls/CheckboxControl.h"

#include <QCheckBox>
#include <QVBoxLayout>

CheckboxControl::CheckboxControl(int key, const QString& label, const QString& toolTip)
    : ParameterControl(key)
    , checkBox(new QCheckBox(label))
{
    setToolTip(toolTip);
    connect(checkBox, SIGNAL(stateChanged(int)), this, SLOT(OnCheckboxStateChanged(int)));
    connect(checkBox, SIGNAL(clicked(bool)), this, SLOT(OnClicked(bool)));
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(checkBox);
    setLayout(layout);
}

void CheckboxControl::OnCheckboxStateChanged(int state)
{
    // A partially checked state is nonzero and so reports true.
    emit ValueChanged(key, state != 0);
}

void CheckboxControl::OnClicked(bool)
{
    emit AddUndoStep();
}

void CheckboxControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key == key)
        checkBox->setChecked(val.toBool());
}
