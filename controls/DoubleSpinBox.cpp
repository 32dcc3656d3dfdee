/*
 * Hands a new DoubleLineEdit to the SteppingSpinBox base as the field's editor.
 */
#include "controls/DoubleSpinBox.h"

#include "controls/DoubleLineEdit.h"

DoubleSpinBox::DoubleSpinBox(QWidget* parent)
    : SteppingSpinBox<QDoubleSpinBox>(new DoubleLineEdit, parent)
{
}
