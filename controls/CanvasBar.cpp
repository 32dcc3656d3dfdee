/*
 * Paints a black-to-white gradient; each mouse release toggles one flag shared by all bars and
 * then emits clicked, and building a bar clears the flag.
 */
#include "controls/CanvasBar.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

bool Flipped = false;

} // namespace

CanvasBar::CanvasBar(QWidget* parent)
    : QWidget(parent)
{
    Flipped = false;
}

bool CanvasBar::IsFlipped()
{
    return Flipped;
}

void CanvasBar::mouseReleaseEvent(QMouseEvent*)
{
    Flipped = !Flipped;
    emit clicked();
}

void CanvasBar::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    // Stop 0 lies at the right edge of a wide bar and at the top of a tall one.
    QLinearGradient gradient = w > h ? QLinearGradient(w, h / 2, 0, h / 2) : QLinearGradient(w / 2, 0, w / 2, h);
    gradient.setColorAt(0, Flipped ? Qt::black : Qt::white);
    gradient.setColorAt(1, Flipped ? Qt::white : Qt::black);
    QPainter painter(this);
    painter.setBrush(gradient);
    painter.drawRect(0, 0, w - 1, h - 1);
}
