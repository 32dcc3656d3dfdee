#pragma once

#include "controls/SingleStepStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

// What the number fields add to Qt's spin box (SpinBox is QSpinBox or QDoubleSpinBox): Shift
// makes a single step ten steps (Ctrl steps once), every stepping gesture ends with
// editingFinished() at its key or mouse release, Return commits without reaching the dialog's
// default button, and leaving the field clears its selection.
template <typename SpinBox>
class SteppingSpinBox : public SpinBox
{
public:
    // Installs lineEdit (made without parent) as the field's editor.
    SteppingSpinBox(QLineEdit* lineEdit, QWidget* parent)
        : SpinBox(parent)
    {
        this->setLineEdit(lineEdit);
        this->setFocusPolicy(Qt::StrongFocus);
        this->setStyle(SingleStepStyle::Instance());
    }

    using SpinBox::lineEdit;

    void stepBy(int steps) override
    {
        if ((steps == 1 || steps == -1) && (QApplication::keyboardModifiers() & Qt::ShiftModifier))
            steps *= 10;
        SpinBox::stepBy(steps);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        if ((event->modifiers() & Qt::ShiftModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            this->stepBy(key == Qt::Key_Up ? 10 : -10);
            event->accept();
            return;
        }
        SpinBox::keyPressEvent(event);
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            event->accept();
    }

    void keyReleaseEvent(QKeyEvent* event) override
    {
        SpinBox::keyReleaseEvent(event);
        const int key = event->key();
        const bool stepKey =
            key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (stepKey && !event->isAutoRepeat())
            emit this->editingFinished();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            emit this->editingFinished();
        SpinBox::mouseReleaseEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        this->lineEdit()->deselect();
        SpinBox::focusOutEvent(event);
    }
};
