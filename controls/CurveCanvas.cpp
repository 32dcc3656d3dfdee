/*
 * Draws the curves of a curve set and lets the mouse and the number fields edit the points of the
 * current channel, which the model holds by input. Edits go through the model's RemovePoint,
 * SetPoint and SelectPoint, then repaint and emit curveChanged; a drag asks for one undo step at
 * its release, a deletion at once. When CanvasBar::IsFlipped, both axes are mirrored, for mouse
 * positions through EditingPosition and for drawing through PixelOf. A selected input of -1 means
 * no point is selected.
 */
#include "controls/CurveCanvas.h"

#include "controls/CanvasBar.h"
#include "curves/CurveSet.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QColor LightGrey(205, 205, 205);
const QColor ChannelColours[] = {Qt::black, QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
constexpr int CurveSamples = 256;

float ClampUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// value rounded down to the device pixel grid of the ratio, clamped to [2, side - 2]; at ratio 1
// floor(value).
double ChartPixel(float value, int side, double ratio)
{
    // With ratio 2, 100.3 becomes floor(200.6) / 2 = 100 and 100.7 becomes 100.5.
    return std::clamp(std::floor(value * ratio) / ratio, 2.0, double(side - 2));
}

} // namespace

CurveCanvas::CurveCanvas(QWidget* parent, bool singleChannel)
    : QWidget(parent)
    , singleChannel(singleChannel)
{
    setFixedSize(Side, Side);
    setMouseTracking(true);
}

QPoint CurveCanvas::EditingPosition(QPoint position) const
{
    if (!CanvasBar::IsFlipped())
        return position;
    return QPoint(width() - 1 - position.x(), height() - 1 - position.y());
}

QPointF CurveCanvas::CurveUnitsAt(QPoint editing) const
{
    // Offsets from a grabbed point are added back so the point keeps its distance to the mouse;
    // without offsets, the middle of the widget gives 0.5 on both axes.
    const float input = float(editing.x() + dragOffsetX) / float(width());
    const float output = float(height() - editing.y() + dragOffsetY) / float(height());
    return QPointF(ClampUnit(input), ClampUnit(output));
}

QPointF CurveCanvas::PixelOf(float input, float output, double ratio) const
{
    // Unflipped at ratio 1, input 0.5 lands at x = floor(130.5) = 130 and output 1 at y =
    // floor(2.5) = 2; the flipped form swaps which end of each axis is 0.
    if (CanvasBar::IsFlipped())
        return QPointF(ChartPixel(258.5f - 256.0f * input, width(), ratio),
                       ChartPixel(256.0f * output + 2.5f, height(), ratio));
    return QPointF(ChartPixel(256.0f * input + 2.5f, width(), ratio),
                   ChartPixel(258.5f - 256.0f * output, height(), ratio));
}

bool CurveCanvas::Contains(QPoint position) const
{
    return position.x() >= 0 && position.x() <= width() - 1 && position.y() >= 0 && position.y() <= height() - 1;
}

bool CurveCanvas::HasPointAt(float x) const
{
    return model->channels[channel].contains(x);
}

float CurveCanvas::Selected() const
{
    return model->selectedX[channel];
}

void CurveCanvas::ReportPoint(float x)
{
    // The third argument is true and the fourth false here, as opposed to the hover report in
    // mouseMoveEvent, whose fourth is true.
    emit mouseMoved(x, model->EvaluateCurve(channel, x), true, false);
}

float CurveCanvas::FindPointAt(QPoint editing) const
{
    // A point sits at (width * input, height * (1 - output)) in editing coordinates and must be
    // within r on each axis and closer than r overall; the closest wins, else -1. E.g. one 3 right
    // and 4 below is at distance 5, found only when r exceeds 5.
    const float r = hitRadius;
    float best = 2.0f * r;
    float result = -1.0f;
    for (const auto& [px, py] : model->channels[channel]) {
        const float dx = float(width()) * px - float(editing.x());
        const float dy = float(height()) * (1.0f - py) - float(editing.y());
        if (std::fabs(dx) < r && std::fabs(dy) < r) {
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < r && d < best) {
                best = d;
                result = px;
            }
        }
    }
    return result;
}

void CurveCanvas::mousePressEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mousePressEvent(event);
        return;
    }
    PressOnChart(EditingPosition(event->position().toPoint()));
    if (dragging) {
        const float s = Selected();
        const auto& points = model->channels[channel];
        // Dragging means the channel holds the grabbed or added point, so its first and last
        // entries exist; these are the end points, which leaving the chart does not remove.
        endPointGrabbed = s == points.begin()->first || s == points.rbegin()->first;
        if (s != -1.0f)
            ReportPoint(s);
    }
    event->accept();
}

// Grabs the point under the mouse, or adds one there unless the channel is full.
void CurveCanvas::PressOnChart(QPoint editing)
{
    const float k = FindPointAt(editing);
    if (k != -1.0f) {
        model->SelectPoint(channel, k);
        const float v = model->EvaluateCurve(channel, k);
        // For a width of 256, a point at k = 0.5 sits at x = 128; a press at 125 gives dragOffsetX
        // = 3, and a move to 130 then reads input 133 / 256.
        dragOffsetX = int(k * float(width()) - float(editing.x()));
        dragOffsetY = int(float(editing.y()) - (1.0f - v) * float(height()));
        dragging = true;
        emit selectionChanged(true);
        update();
        return;
    }
    if (model->channels[channel].size() >= CurveSetData::MaxPoints)
        return;
    dragOffsetX = 0;
    dragOffsetY = 0;
    const QPointF added = CurveUnitsAt(editing);
    const float u = float(added.x());
    // A point at the very same input but beyond the hit radius is removed first, so the new output
    // takes its place.
    if (HasPointAt(u))
        model->RemovePoint(channel, u, false);
    model->SetPoint(channel, u, float(added.y()));
    model->SelectPoint(channel, u);
    dragging = true;
    emit selectionChanged(true);
    update();
    emit curveChanged();
}

void CurveCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QToolTip::hideText();
    const QPoint cursor = QCursor::pos();
    cursorStep = (cursor.x() > lastCursorX) - (cursor.x() < lastCursorX);
    lastCursorX = cursor.x();
    lastCursorY = cursor.y();

    const QPoint position = event->position().toPoint();
    const QPoint editing = EditingPosition(position);
    if (dragging && !DragTo(event)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Hover position in the 256-pixel chart inside its 2-pixel border: editing (130, 130) reports
    // (0.5, 0.5).
    if (Selected() == -1.0f)
        emit mouseMoved(float(editing.x() - 2) / 256.0f, float(258 - editing.y()) / 256.0f, Contains(position), true);
    setCursor(dragging || FindPointAt(editing) != -1.0f ? Qt::CrossCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// One drag step: an inner point leaves at the chart's edge; otherwise the selected point moves to
// the mouse unless another point holds that input, in which case the cursor is pushed past it and
// the move ends here (false).
bool CurveCanvas::DragTo(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    const float s = Selected();
    if (!Contains(position) && !endPointGrabbed) {
        if (s != -1.0f) {
            emit selectionChanged(false);
            model->RemovePoint(channel, s, true);
            emit curveChanged();
            update();
        }
        return true;
    }
    const QPointF target = CurveUnitsAt(EditingPosition(position));
    const float u = float(target.x());
    if (u != s && HasPointAt(u)) {
        PushCursorPastPoint();
        return false;
    }
    // The model holds points by input, so a move is a removal at the old input and a new point at
    // the new one.
    if (s != -1.0f)
        model->RemovePoint(channel, s, false);
    model->SetPoint(channel, u, float(target.y()));
    model->SelectPoint(channel, u);
    ReportPoint(u);
    update();
    emit curveChanged();
    emit selectionChanged(true);
    return true;
}

void CurveCanvas::PushCursorPastPoint()
{
    const QPoint cursor = QCursor::pos();
    if (Contains(mapFromGlobal(cursor)))
        QCursor::setPos(cursor.x() + cursorStep, cursor.y());
}

void CurveCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() on a release holds the buttons still down, so this runs once the left button is
    // up.
    if (!(event->buttons() & Qt::LeftButton)) {
        float s = Selected();
        // A release outside the widget removes an inner point as DragTo would, and the selection
        // is read again afterwards.
        if (dragging && !Contains(event->position().toPoint()) && !endPointGrabbed && s != -1.0f) {
            model->RemovePoint(channel, s, true);
            emit selectionChanged(false);
            emit curveChanged();
            update();
            s = Selected();
        }
        if (dragging)
            emit AddUndoStep();
        if (s != -1.0f)
            emit selectionChanged(true);
        endPointGrabbed = false;
        dragging = false;
    }
    QWidget::mouseReleaseEvent(event);
    setMouseTracking(true);
}

bool CurveCanvas::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const bool onPoint = FindPointAt(EditingPosition(help->pos())) != -1.0f;
        QToolTip::showText(help->globalPos(), onPoint ? tr("Drag this point to reposition it or to remove it "
                                                           "from the curve")
                                                      : tr("Add or remove control points to shape the custom curve"));
        return true;
    }
    if (event->type() == QEvent::Leave && Selected() == -1.0f)
        emit mouseMoved(-1.0f, -1.0f, false, true);
    return QWidget::event(event);
}

void CurveCanvas::changeInput(double d)
{
    // d is a percentage; corrected marks a clamped value so the field is told the real one through
    // ReportPoint, e.g. 120 becomes 100.
    double v = std::clamp(d, 0.0, 100.0);
    bool corrected = v != d;
    float u = float(v) / 100.0f;
    const float s = Selected();
    // The selected point already sits there: nothing moves, but a clamped entry is still reported
    // back.
    if (u == s) {
        if (corrected)
            ReportPoint(u);
        return;
    }
    if (s == -1.0f)
        return;
    // Another point holds the target, so one percent above (only below 99) and then one below
    // (only above 1) is tried; typing 50 with the selected point at 40, another at 50 and none at
    // 51 moves it to 51. With both taken, the current point is reported to reset the field.
    if (HasPointAt(u)) {
        corrected = true;
        const float above = float(v + 1.0) / 100.0f;
        const float below = float(v - 1.0) / 100.0f;
        if (!HasPointAt(above) && v < 99.0) {
            u = above;
        } else if (!HasPointAt(below) && v > 1.0) {
            u = below;
        } else {
            emit mouseMoved(s, model->channels[channel].at(s), true, false);
            return;
        }
    }
    // RemovePoint returns the removed output, which the point keeps at its new input.
    const float y = model->RemovePoint(channel, s, false);
    model->SetPoint(channel, u, y);
    model->SelectPoint(channel, u);
    if (corrected)
        ReportPoint(u);
    update();
    emit curveChanged();
}

void CurveCanvas::changeOutput(double d)
{
    // Only the output changes; e.g. 150 is clamped to 100, stored as 1.0 and reported back.
    const double v = std::clamp(d, 0.0, 100.0);
    const bool corrected = v != d;
    const float s = Selected();
    if (s == -1.0f)
        return;
    model->RemovePoint(channel, s, false);
    model->SetPoint(channel, s, float(v) / 100.0f);
    model->SelectPoint(channel, s);
    update();
    if (corrected)
        ReportPoint(s);
    emit curveChanged();
}

void CurveCanvas::deleteSelectedPoint()
{
    const float s = Selected();
    if (s == -1.0f)
        return;
    model->RemovePoint(channel, s, true);
    emit selectionChanged(false);
    emit curveChanged();
    update();
    emit AddUndoStep();
}

void CurveCanvas::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.setPen(LightGrey);
    painter.drawRect(2, 2, w - 5, h - 5);
    // The 64-pixel squares from (2, 2) and towards the far corner draw grid lines every 64 pixels
    // across the chart.
    for (int i = 1; i <= 3; ++i) {
        painter.drawRect(2, 2, 64 * i, 64 * i);
        painter.drawRect(64 * i + 2, 64 * i + 2, w - 5 - 64 * i, h - 5 - 64 * i);
    }

    const double ratio = devicePixelRatioF();
    // Channels go from 3 down to 0, leaving channel 0 on top; singleChannel shows only channel 0
    // while it is edited, otherwise the edited channel shows, plus each active one while channel 0
    // is edited.
    for (int drawn = 3; drawn >= 0; --drawn) {
        const bool shown = singleChannel ? drawn == 0 && channel == 0
                                         : drawn == channel || (channel == 0 && model->IsChannelActive(drawn));
        if (shown)
            DrawChannel(painter, drawn, ratio);
    }

    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(LightGrey);
    painter.drawRect(2, 2, w - 5, h - 5);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, w - 1, h - 1);
}

// The curve of one channel; the edited one over the diagonal, with its tone curve dotted and its
// points. Positions lie on the device pixel grid of the ratio.
void CurveCanvas::DrawChannel(QPainter& painter, int drawn, double ratio)
{
    const bool edited = drawn == channel;
    if (edited) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(LightGrey);
        painter.drawLine(QLineF(PixelOf(0.0f, 0.0f, ratio), PixelOf(1.0f, 1.0f, ratio)));
    }
    QPen pen(ChannelColours[drawn], edited ? 2 : 0);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, edited);
    QPolygonF curve(CurveSamples);
    for (int j = 0; j < CurveSamples; ++j) {
        const float x = float(j) / 255.0f;
        curve[j] = PixelOf(x, model->EvaluateCurve(drawn, x), ratio);
    }
    painter.drawPolyline(curve);
    if (!edited)
        return;
    if (model->HasToneValues(drawn)) {
        for (int j = 0; j < CurveSamples; ++j) {
            const float x = float(j) / 255.0f;
            curve[j] = PixelOf(x, model->Evaluate(drawn, x), ratio);
        }
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawPolyline(curve);
    }
    DrawPoints(painter, ratio);
}

void CurveCanvas::DrawPoints(QPainter& painter, double ratio)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1));
    for (const auto& [x, y] : model->channels[channel]) {
        const QPointF at = PixelOf(x, y, ratio);
        // The selected point is a hollow 10-pixel circle, others white-filled 6-pixel ones; 360 *
        // 16 sixteenths of a degree is a full circle.
        if (x == Selected()) {
            painter.setBrush(Qt::NoBrush);
            painter.drawChord(QRectF(at.x() - 5, at.y() - 5, 10, 10), 0, 360 * 16);
        } else {
            painter.setBrush(Qt::white);
            painter.drawChord(QRectF(at.x() - 3, at.y() - 3, 6, 6), 0, 360 * 16);
        }
    }
    painter.setBrush(Qt::NoBrush);
}
