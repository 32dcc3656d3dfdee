#pragma once

#include <QItemDelegate>

// Paints the entries of the tone curve's channel choice with their shortcuts at the right.
class ChannelItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    using QItemDelegate::QItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
