#pragma once

#include "controls/SliderControl.h"

class DoubleSpinBox;

// A floating-point parameter from min to max, edited with a slider of the positions 0 to 1000 and
// a DoubleSpinBox. The slider follows the typing at once; the value is reported when the slider
// moves (the exact value of its position) or when the field commits.
class DoubleSliderControl : public SliderControl
{
    Q_OBJECT

public:
    DoubleSliderControl(int key, const QString& label, const QString& toolTip, double min, double max);

public slots:
    // Shows the value on slider and field without reporting it.
    void SetValueWithKey(int, QVariant) override;

protected slots:
    void OnSliderValueChanged(int val) override;
    void OnSpinBoxValueChanged(double val);
    void partialChange(const QString& val);

private:
    double PositionToValue(int position) const;
    // The nearest position (halves upward) of a value the field committed.
    int CommittedPosition(double value) const;
    // The position of a loaded or typed value, truncated toward zero.
    int LoadedPosition(double value) const;

    double min;
    double max;
    DoubleSpinBox* spinBox;
};
