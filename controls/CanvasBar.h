#pragma once

#include <QWidget>

// A grey gradient beside the curve chart: wider than tall it is the input bar (black at input 0),
// otherwise the output bar. A click on either bar turns the chart by 180 degrees and back; the
// turn is one program-wide flag, set back to normal whenever a bar is built.
class CanvasBar : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasBar(QWidget* parent = nullptr);

    // Whether the chart is turned: input 0 at the right and output 0 at the top.
    static bool IsFlipped();

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
