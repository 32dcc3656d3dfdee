#include "dialog/VerticalScrollArea.h"

#include <QScrollBar>

VerticalScrollArea::VerticalScrollArea(QWidget* contents)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(contents);
    // The keyboard goes from control to control as before; the area follows the focus.
    setFocusPolicy(Qt::NoFocus);
    // The tab's own background shows through.
    viewport()->setAutoFillBackground(false);
    contents->setAutoFillBackground(false);
}

int VerticalScrollArea::WidthFor(int contentsWidth) const
{
    return contentsWidth + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

QSize VerticalScrollArea::sizeHint() const
{
    const QSize contents = widget()->sizeHint();
    return QSize(WidthFor(contents.width()), contents.height() + 2 * frameWidth());
}

QSize VerticalScrollArea::minimumSizeHint() const
{
    return QSize(WidthFor(widget()->minimumSizeHint().width()), QScrollArea::minimumSizeHint().height());
}
