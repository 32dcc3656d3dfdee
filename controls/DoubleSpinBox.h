#pragma once

#include "controls/SteppingSpinBox.h"

#include <QDoubleSpinBox>

// The floating-point number field of the parameter controls, with a DoubleLineEdit as editor.
class DoubleSpinBox : public SteppingSpinBox<QDoubleSpinBox>
{
    Q_OBJECT

public:
    explicit DoubleSpinBox(QWidget* parent = nullptr);
};
