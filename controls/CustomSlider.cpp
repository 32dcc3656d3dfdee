/*
 * A QSlider whose left click first sets the value under the pointer and then lets the base class
 * start the drag. Its release asks for an undo step once no left button is held.
 */
#include "controls/CustomSlider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

CustomSlider::CustomSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
}

void CustomSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider options;
        initStyleOption(&options);
        const QRect groove = style()->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderGroove, this);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &options, QStyle::SC_SliderHandle, this);
        const QPoint at = event->position().toPoint();
        int lowest, highest, position;
        if (orientation() == Qt::Horizontal) {
            const int half = handle.width() / 2;
            lowest = groove.left() + half;
            highest = groove.right() - half;
            position = at.x();
        } else {
            const int half = handle.height() / 2;
            lowest = groove.top() + half;
            highest = groove.bottom() - half;
            position = at.y();
        }
        // The usable span leaves half a handle at each end. With a groove from 0 to 199 and a
        // 20-pixel handle, it runs from 10 to 189: a click at 10 gives the minimum, one at 189 the
        // maximum, and clicks beyond clamp to those ends. upsideDown reverses the mapping.
        setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), position - lowest, highest - lowest,
                                                 options.upsideDown));
        event->accept();
    }
    // The base press still runs, so the handle now under the pointer is grabbed and dragging goes
    // on from there.
    QSlider::mousePressEvent(event);
}

void CustomSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() at release no longer holds the released button, so any release after which left is
    // up fires, a right-button release included.
    if (!(event->buttons() & Qt::LeftButton))
        emit AddUndoStep();
    QSlider::mouseReleaseEvent(event);
}
