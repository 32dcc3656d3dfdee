#pragma once

#include "controls/ParameterControl.h"

class CustomSlider;
class QAbstractSpinBox;
class QHBoxLayout;
class QLabel;

// Base of the two slider controls: a label above a slider that takes no focus, the number field of
// the subclass to their right, and the control's tooltip over all of it.
class SliderControl : public ParameterControl
{
    Q_OBJECT

signals:
    void AddUndoStep();

protected slots:
    virtual void OnSliderValueChanged(int val);
    virtual void EmitUndoStep();

protected:
    SliderControl(int key, const QString& label, const QString& toolTip);

    // Places the subclass's number field to the right of the slider.
    void AddNumberField(QAbstractSpinBox* field);

    CustomSlider* slider;
    QLabel* label;
    QHBoxLayout* row;
};
