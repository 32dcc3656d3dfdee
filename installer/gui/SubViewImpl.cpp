/*
 * Base of the pages: controls register with an anchor and are placed in order of registration at
 * every resize.
 */
#include "installer/gui/SubViewImpl.h"

#include "installer/gui/ApplyAnchor.h"
#include "installer/gui/GetMessageFont.h"

#include <QFontMetricsF>
#include <QResizeEvent>

namespace QuillmarkGui {

SubViewImpl::SubViewImpl(QWidget* parent)
    : QWidget(parent)
{
    // Pages stay hidden until Show.
    hide();
}

void SubViewImpl::Show()
{
    show();
    setFocus();
}

void SubViewImpl::Hide()
{
    hide();
}

void SubViewImpl::AddControl(QWidget* control, const AnchorRecord& record)
{
    // Only recorded; a control moves at the page's next resize.
    anchors.append({control, record});
}

QSize SubViewImpl::TemplateSize(int widthUnits, int heightUnits)
{
    static const QLatin1String letters("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(GetMessageFont());
    const double characterWidth = metrics.horizontalAdvance(letters) / letters.size();
    // With a letter width of 7 and a height of 16 pixels, TemplateSize(336, 196) gives 588 by 392.
    return QSize(qRound(widthUnits * characterWidth / 4), qRound(heightUnits * metrics.height() / 8));
}

void SubViewImpl::resizeEvent(QResizeEvent* event)
{
    for (const auto& [control, record] : anchors)
        PlaceByAnchor(record, control, event->size().width(), event->size().height());
}

} // namespace QuillmarkGui
