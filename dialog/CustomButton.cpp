/*
 * Tool button whose double click signals first, then counts as a press.
 */
#include "dialog/CustomButton.h"

CustomButton::CustomButton(QWidget* parent)
    : QToolButton(parent)
{
}

void CustomButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}
