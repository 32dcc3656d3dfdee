/*
 * Keeps a slider and an IntSpinBox on the same integer range in step. Moving the slider reports
 * and copies into the field, a committed field reports and moves the slider, and typing moves only
 * the slider. Values pushed from outside set both with signals blocked, so nothing is reported.
 */
#include "controls/IntSliderControl.h"

#include "controls/CustomSlider.h"
#include "controls/IntSpinBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

IntSliderControl::IntSliderControl(int key, const QString& label, const QString& toolTip, int minimum, int maximum)
    : SliderControl(key, label, toolTip)
    , spinBox(new IntSpinBox)
{
    spinBox->setRange(minimum, maximum);
    // Without keyboard tracking, the field's valueChanged fires only on commit, so each keystroke
    // goes only through partialChange.
    spinBox->setKeyboardTracking(false);
    AddNumberField(spinBox);
    slider->setRange(minimum, maximum);

    connect(slider, SIGNAL(valueChanged(int)), this, SLOT(OnSliderValueChanged(int)));
    connect(spinBox->lineEdit(), SIGNAL(textChanged(QString)), this, SLOT(partialChange(QString)));
    connect(spinBox, SIGNAL(valueChanged(int)), this, SLOT(onSpinBoxChanged(int)));
    connect(spinBox, SIGNAL(editingFinished()), this, SLOT(EmitUndoStep()));
}

void IntSliderControl::OnSliderValueChanged(int val)
{
    spinBox->setFocus(Qt::TabFocusReason);
    emit ValueChanged(key, val);
    {
        const QSignalBlocker blocker(spinBox);
        spinBox->setValue(val);
    }
    // The cursor goes to the start before the whole text is selected for overtyping.
    spinBox->lineEdit()->setCursorPosition(0);
    spinBox->selectAll();
}

void IntSliderControl::onSpinBoxChanged(int val)
{
    emit ValueChanged(key, val);
    {
        const QSignalBlocker blocker(slider);
        // Blocked so OnSliderValueChanged does not report the same value a second time.
        slider->setValue(val);
    }
    spinBox->selectAll();
}

void IntSliderControl::partialChange(const QString& val)
{
    const QSignalBlocker blocker(slider);
    // Text that is not a number gives 0, and the slider clamps it into its range.
    slider->setValue(val.toInt());
}

void IntSliderControl::SetValueWithKey(int in_key, QVariant val)
{
    if (in_key != key)
        return;
    const int value = val.toInt();
    const QSignalBlocker sliderBlocker(slider);
    const QSignalBlocker spinBoxBlocker(spinBox);
    slider->setValue(value);
    spinBox->setValue(value);
}
