#include "installer/gui/SubViewImpl.h"

#include "installer/gui/ApplyAnchor.h"

#include <QResizeEvent>

namespace QuillmarkGui {

namespace {

// The layout grid of the pages' 8-point dialog font at 96 dots per inch: 6 by 13 pixels a
// character.
constexpr double UnitWidth = 6.0 / 4.0;
constexpr double UnitHeight = 13.0 / 8.0;

} // namespace

SubViewImpl::SubViewImpl(QWidget* parent)
    : QWidget(parent)
{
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
    anchors.append({control, record});
}

QSize SubViewImpl::TemplateSize(int widthUnits, int heightUnits)
{
    return QSize(qRound(widthUnits * UnitWidth), qRound(heightUnits * UnitHeight));
}

void SubViewImpl::resizeEvent(QResizeEvent* event)
{
    for (const auto& [control, record] : anchors)
        PlaceByAnchor(record, control, event->size().width(), event->size().height());
}

} // namespace QuillmarkGui
