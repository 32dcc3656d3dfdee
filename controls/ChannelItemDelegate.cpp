/*
 * Paints each row normally, then writes the shortcut for rows 0 to 3 right-aligned, 2 pixels in
 * from the cell's right edge; other rows get none.
 */
#include "controls/ChannelItemDelegate.h"

#include <QPainter>

void ChannelItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
    const QString shortcuts[] = {tr("Ctrl+2"), tr("Ctrl+3"), tr("Ctrl+4"), tr("Ctrl+5")};
    const int row = index.row();
    if (row >= 0 && row < 4)
        painter->drawText(option.rect.translated(-2, 0), Qt::AlignRight, shortcuts[row]);
}
