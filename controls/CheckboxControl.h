#pragma once

#include "controls/ParameterControl.h"

class QCheckBox;

// A boolean parameter edited with a check box. A loaded value that changes the shown state is
// reported back; every click asks for an undo step.
class CheckboxControl : public ParameterControl
{
    Q_OBJECT

public:
    CheckboxControl(int key, const QString& label, const QString& toolTip);

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;

protected slots:
    virtual void OnCheckboxStateChanged(int state);
    virtual void OnClicked(bool val);

private:
    QCheckBox* checkBox;
};
