/*
 * Sends Ctrl+Z and Ctrl+Y presses to the widget holding the field's spin box instead of the line
 * edit's own undo and redo.
 */
#include "controls/NumberLineEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>

void NumberLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool undoKey = event->key() == Qt::Key_Z || event->key() == Qt::Key_Y;
    // Auto-repeats and every other key take the line edit's normal path.
    if (event->isAutoRepeat() || !(event->modifiers() & Qt::ControlModifier) || !undoKey) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QWidget* spinBox = parentWidget();
    if (spinBox && spinBox->parentWidget())
        QCoreApplication::sendEvent(spinBox->parentWidget(), event);
    // Accepted even without a grandparent, so the press is consumed either way.
    event->accept();
}
