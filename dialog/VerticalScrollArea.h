#pragma once

#include <QScrollArea>

// Scrolls a widget vertically only: the widget always takes the area's whole width, and the area
// asks for the widget's width and room for the scroll bar, so that nothing is cut off at the side.
// It is as high as the widget when there is room and scrolls when there is less.
class VerticalScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    // Takes the widget as its contents.
    explicit VerticalScrollArea(QWidget* contents);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    // The widget's width with the scroll bar beside it.
    int WidthFor(int contentsWidth) const;
};
