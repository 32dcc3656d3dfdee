#pragma once

#include <QWidget>

class CurveSet;

// The 260 x 260 chart of the tone-curve editor. It draws the channel curves of the control's
// model over a grid and edits the points of one channel with the mouse: a click on an empty spot
// adds a point, a click on a point selects it, dragging moves the selected point and dragging an
// inner point out of the chart removes it. It holds no curve data: points and the selection are
// the model's. The chart is turned by 180 degrees while CanvasBar::IsFlipped() holds.
class CurveCanvas : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Side = 260;

    CurveCanvas(QWidget* parent, bool singleChannel);

    // The x of the edited channel's point within hitRadius of the editing position, the nearest
    // (the smaller x of two as near); -1 when there is none.
    float FindPointAt(QPoint editing) const;

    float hitRadius = 10.0f;
    // The control's model, not owned; set right after construction.
    CurveSet* model = nullptr;
    // The edited channel: 0 master, 1 red, 2 green, 3 blue.
    int channel = 0;

signals:
    void curveChanged();
    // Field values in curve units; selected false blanks the fields, readOnly disables them.
    void mouseMoved(float x, float y, bool selected, bool readOnly);
    void AddUndoStep();
    void selectionChanged(bool);

public slots:
    // The input field's percentage: moves the selected point to that input.
    void changeInput(double d);
    // The output field's percentage: gives the selected point that output.
    void changeOutput(double d);
    void deleteSelectedPoint();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // A widget position as the mouse handlers work on it: turned when the chart is flipped.
    QPoint EditingPosition(QPoint position) const;
    // The curve units (input, output) at an editing position, with the drag offset.
    QPointF CurveUnitsAt(QPoint editing) const;
    // The chart position of curve units (input, output), on the device pixel grid of the ratio.
    QPointF PixelOf(float input, float output, double ratio) const;
    bool Contains(QPoint position) const;
    bool HasPointAt(float x) const;
    float Selected() const;
    // Reports the selected point's input and its curve value.
    void ReportPoint(float x);

    void PressOnChart(QPoint editing);
    bool DragTo(QMouseEvent* event);
    void PushCursorPastPoint();

    void DrawChannel(QPainter& painter, int drawn, double ratio);
    void DrawPoints(QPainter& painter, double ratio);

    int dragOffsetX = 0;
    int dragOffsetY = 0;
    bool dragging = false;
    int lastCursorX = 0;
    int lastCursorY = 0;
    int cursorStep = 0;
    bool singleChannel;
    bool endPointGrabbed = false;
};
