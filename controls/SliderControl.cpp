/*
 * Builds a column with the label over the slider inside a row, then a 5-pixel gap where the
 * subclass adds its number field. By default slider moves are reported as their integer position,
 * and the slider's release is forwarded as AddUndoStep.
 */
#include "controls/SliderControl.h"

#include "controls/CustomSlider.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QLabel>

SliderControl::SliderControl(int key, const QString& label, const QString& toolTip)
    : ParameterControl(key)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    this->label = new QLabel(label);
    slider = new CustomSlider(Qt::Horizontal);
    // With no focus, keyboard input stays with the number field, which the subclasses focus when
    // the slider moves.
    slider->setFocusPolicy(Qt::NoFocus);
    connect(slider, SIGNAL(AddUndoStep()), this, SLOT(EmitUndoStep()));
    setToolTip(toolTip);

    auto* labelAndSlider = new QVBoxLayout;
    labelAndSlider->setContentsMargins(0, 0, 0, 0);
    labelAndSlider->setSpacing(1);
    labelAndSlider->addWidget(this->label);
    labelAndSlider->addWidget(slider);

    row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addLayout(labelAndSlider);
    // The gap sits before the field that AddNumberField appends later with stretch 0.
    row->addSpacing(5);
    setLayout(row);
}

void SliderControl::AddNumberField(QAbstractSpinBox* field)
{
    row->addWidget(field, 0);
}

// Reports the raw position; subclasses override this to sync their field or map the position to a
// value.
void SliderControl::OnSliderValueChanged(int val)
{
    emit ValueChanged(key, val);
}

void SliderControl::EmitUndoStep()
{
    emit AddUndoStep();
}
