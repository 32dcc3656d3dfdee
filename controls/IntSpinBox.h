#pragma once

#include "controls/SteppingSpinBox.h"

#include <QSpinBox>

// The integer number field of the parameter controls, with an IntLineEdit as editor. Leaving it
// takes the typed number (0 for a text that is none) into the range, so an emptied field gives 0
// or the range's nearer end.
class IntSpinBox : public SteppingSpinBox<QSpinBox>
{
    Q_OBJECT

public:
    explicit IntSpinBox(QWidget* parent = nullptr);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
