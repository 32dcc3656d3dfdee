#pragma once

#include <QLineEdit>

// The line edit of a number field. Ctrl+Z and Ctrl+Y (with or without Shift) are not its own undo
// and redo: they go to the widget that holds the field's spin box, where Qt tries the dialog's
// shortcuts for them.
class NumberLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
