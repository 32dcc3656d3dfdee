/*
 * Maps a double range onto slider positions 0 to 1000 and keeps the slider and a DoubleSpinBox in
 * step. Moving the slider reports the position's exact value and copies it into the field. A
 * committed field reports the typed value and moves the slider. Typing moves only the slider.
 * Values pushed in set both without reporting. QSignalBlocker stops each side's update from
 * echoing back through the other's slot.
 */
#include "controls/DoubleSliderControl.h"

#include "controls/CustomSlider.h"
#include "controls/DoubleSpinBox.h"

#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Positions = 1000;

// A position limited to the slider's range; not-a-number gives 0.
int LimitedPosition(double position)
{
    // Comparisons with NaN are false, so NaN and negatives give 0; anything above 1000 gives 1000.
    return position >= 0 ? static_cast<int>(std::min(position, double(Positions))) : 0;
}

} // namespace

DoubleSliderControl::DoubleSliderControl(int key, const QString& label, const QString& toolTip, double min, double max)
    : SliderControl(key, label, toolTip)
    , min(min)
    , max(max)
    , spinBox(new DoubleSpinBox)
{
    spinBox->setRange(min, max);
    // Without keyboard tracking, valueChanged fires only when the field commits, not at each
    // keystroke.
    spinBox->setKeyboardTracking(false);
    AddNumberField(spinBox);
    slider->setRange(0, Positions);

    connect(slider, SIGNAL(valueChanged(int)), this, SLOT(OnSliderValueChanged(int)));
    connect(spinBox, SIGNAL(valueChanged(double)), this, SLOT(OnSpinBoxValueChanged(double)));
    connect(spinBox, SIGNAL(editingFinished()), this, SLOT(EmitUndoStep()));
    connect(spinBox->lineEdit(), SIGNAL(textChanged(QString)), this, SLOT(partialChange(QString)));
}

double DoubleSliderControl::PositionToValue(int position) const
{
    // Example: min 0, max 2, position 250 gives 0 + 2 × 0.25 = 0.5.
    return min + (max - min) * (position / double(Positions));
}

int DoubleSliderControl::CommittedPosition(double value) const
{
    // Example: min 0, max 1, value 0.0015 gives floor(1.5 + 0.5) = position 2.
    return LimitedPosition(std::floor((value - min) / (max - min) * Positions + 0.5));
}

int DoubleSliderControl::LoadedPosition(double value) const
{
    // The same value 0.0015 gives trunc(1.5) = position 1, so loaded and committed values can land
    // one position apart.
    return LimitedPosition(std::trunc((value - min) * (Positions / (max - min))));
}

void DoubleSliderControl::OnSliderValueChanged(int val)
{
    // The field takes the focus and its text is selected, so typing after a drag replaces the
    // shown value.
    spinBox->setFocus(Qt::TabFocusReason);
    const double value = PositionToValue(val);
    emit ValueChanged(key, value);
    {
        // Blocked so OnSpinBoxValueChanged neither reports the value again nor moves the slider to
        // a rounded position.
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(value);
    }
    spinBox->setFocus(Qt::OtherFocusReason);
    spinBox->selectAll();
}

void DoubleSliderControl::OnSpinBoxValueChanged(double val)
{
    {
        const QSignalBlocker blocker(slider);
        slider->setValue(CommittedPosition(val));
    }
    emit ValueChanged(key, val);
}

void DoubleSliderControl::partialChange(const QString& val)
{
    const QSignalBlocker blocker(slider);
    // Uses C-locale parsing with '.' as the decimal point; text that does not parse gives 0.
    slider->setValue(LoadedPosition(QLocale::c().toDouble(val)));
}

void DoubleSliderControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    const double value = val.toDouble();
    const QSignalBlocker sliderBlocker(slider);
    const QSignalBlocker spinBoxBlocker(spinBox);
    slider->setValue(LoadedPosition(value));
    // The spin box keeps the value within its range.
    spinBox->setValue(value);
}
