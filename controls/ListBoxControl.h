#pragma once

#include "controls/ParameterControl.h"

class QComboBox;

// A parameter that takes one of a few coded values, picked from a list beside a label. A loaded
// value that changes the selected entry is reported back with the entry's code; every pick asks
// for an undo step.
class ListBoxControl : public ParameterControl
{
    Q_OBJECT

public:
    ListBoxControl(int key, const QString& label, const QString& toolTip);

    // Appends an entry showing text that stands for value.
    void AddItem(int value, const QString& text);

signals:
    void AddUndoStep();

public slots:
    // Selects the entry of the value; a value that no entry carries is taken as a 1-based entry
    // number (0 or less selects nothing, a number past the last entry the first entry).
    void SetValueWithKey(int in_key, QVariant val) override;

protected slots:
    virtual void OnSelectionChanged(int newIndex);
    virtual void OnActivated(int newIndex);

private:
    QComboBox* list;
};
