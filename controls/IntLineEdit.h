#pragma once

#include "controls/NumberLineEdit.h"

// The line edit of an IntSpinBox.
class IntLineEdit : public NumberLineEdit
{
    Q_OBJECT

public:
    using NumberLineEdit::NumberLineEdit;
};
