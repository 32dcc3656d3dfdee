/*
 * Gives an IntSpinBox an IntLineEdit editor and commits the typed number, clamped into range, when
 * the field loses focus.
 */
#include "controls/IntSpinBox.h"

#include "controls/IntLineEdit.h"

#include <algorithm>

IntSpinBox::IntSpinBox(QWidget* parent)
    : SteppingSpinBox<QSpinBox>(new IntLineEdit, parent)
{
}

void IntSpinBox::focusOutEvent(QFocusEvent* event)
{
    // Text that is not a whole number gives 0; the clamp brings it into range before the base
    // class handles the focus loss.
    const int typed = lineEdit()->text().toInt();
    if (typed != value())
        setValue(std::clamp(typed, minimum(), maximum()));
    SteppingSpinBox<QSpinBox>::focusOutEvent(event);
}
