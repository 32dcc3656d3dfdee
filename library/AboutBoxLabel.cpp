/*
 * Turns a left press followed by a left release on the label into one clicked signal. The pressed
 * flag ties the two events together, so a release without a press on this label emits nothing.
 */
#include "library/AboutBoxLabel.h"

#include <QMouseEvent>

AboutBoxLabel::AboutBoxLabel() = default;

AboutBoxLabel::AboutBoxLabel(const QString& text)
    : QLabel(text)
{
}

void AboutBoxLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && pressed) {
        pressed = false;
        emit clicked();
    }
}
