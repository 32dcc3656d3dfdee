/*
 * Shows one colour in a fixed 32 x 24 widget and lets a completed left click run the host's colour
 * picker from that colour. Only a picker that reports Done replaces the colour, repaints and emits
 * ColorPicked; SetColor just stores and repaints.
 */
#include "controls/ColorControlSwatch.h"

#include "core/host/HostColor.h"
#include "core/host/IHostAdapter.h"
#include "filter/GeneralFilter.h"
#include "gui/QMColorConversion.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

ColorControlSwatch::ColorControlSwatch(QWidget* parent)
    : ColorControlSwatch(CurrentGeneralFilter ? CurrentGeneralFilter->GetHostAdapter() : nullptr, parent)
{
}

ColorControlSwatch::ColorControlSwatch(IHostAdapter* host, QWidget* parent)
    : QWidget(parent)
    , host(host)
{
    setFixedSize(32, 24);
}

void ColorControlSwatch::SetColor(const QMColor& shown)
{
    colour = shown;
    update();
}

void ColorControlSwatch::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed = true;
}

void ColorControlSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // Press and release must both be left-button events, and picking is set around the call so a
    // release arriving before PickWithHost returns starts no second picker.
    if (event->button() == Qt::LeftButton && pressed && !picking) {
        picking = true;
        const bool picked = PickWithHost();
        picking = false;
        if (picked) {
            emit ColorPicked(colour);
            update();
        }
    }
    pressed = false;
}

bool ColorControlSwatch::PickWithHost()
{
    if (!host)
        return false;
    int model = colour.model;
    HostColor picked;
    std::copy(colour.components.begin(), colour.components.end(), picked.components);
    if (host->PickColor(model, picked) != QMResult::Done)
        return false;
    colour.model = model;
    std::copy(picked.components, picked.components + 4, colour.components.begin());
    return true;
}

void ColorControlSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(isEnabled() ? QColor(Qt::black) : QColor(Qt::lightGray), 1));
    painter.drawRect(0, 0, width() - 2, height() - 2); // corners (0, 0) and (width - 2, height - 2)
    // Enabled, the fill spans (2, 2) to (width - 3, height - 3), for 32 x 24 that is (2, 2) to
    // (29, 21), just inside the frame.
    if (isEnabled())
        painter.fillRect(QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), ToQColor(colour));
}
