#pragma once

#include "controls/NumberLineEdit.h"

// The line edit of a DoubleSpinBox.
class DoubleLineEdit : public NumberLineEdit
{
    Q_OBJECT

public:
    using NumberLineEdit::NumberLineEdit;
};
