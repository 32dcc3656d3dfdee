#pragma once

#include "controls/SliderControl.h"

class IntSpinBox;

// An integer parameter edited with a slider and an IntSpinBox over the same range. The slider
// follows the typing at once; the value is reported when the slider moves or the field commits.
class IntSliderControl : public SliderControl
{
    Q_OBJECT

public:
    IntSliderControl(int key, const QString& label, const QString& toolTip, int minimum, int maximum);

public slots:
    // Shows the value (clamped into the range) on slider and field without reporting it.
    void SetValueWithKey(int in_key, QVariant val) override;

protected slots:
    void OnSliderValueChanged(int val) override;
    void onSpinBoxChanged(int val);
    void partialChange(const QString& val);

private:
    IntSpinBox* spinBox;
};
