/*
 * Implements the preview view's navigation. Every zoom goes through SetZoom, which gives the zoom
 * to the scene and copies the scene's transform into the view; geometryChanged then tells the
 * dialog to redraw. Zoom steps come from a descending table, and the wheel scales by a fixed
 * factor about the point under the pointer. The chosen tool and a temporary mode, switched by
 * Ctrl, Alt and space, decide what presses do. A left press shows the original until release, and
 * in zoom-in mode it starts a band that the band timer repaints every 100 ms with dashes stepped
 * by the clock.
 */
#include "dialog/PreviewView.h"

#include "filter/Filter.h"
#include "filter/GeneralFilter.h"
#include "preview/Preview.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// This start-zoom value of the filter asks for a fit when an image is shown.
constexpr int FitStartZoom = 3;
constexpr int BandTimerMilliseconds = 100;
constexpr int DashStepMilliseconds = 100;
constexpr int DashPhases = 8;
// A move or band must exceed this many pixels along x or y to count as a drag rather than a click.
constexpr int BandThreshold = 5;
// Wheel events less than this far apart form one run that shares one anchor point.
constexpr qint64 WheelRunMilliseconds = 200;
constexpr double WheelOutFactor = 0.9;
// This is 1/0.9, so one notch out followed by one notch in returns to the same zoom, up to
// rounding.
constexpr double WheelInFactor = 1.1111111111111112;

// The zoom steps, from the largest down.
constexpr std::array<double, 25> ZoomTable = {32,     16,   12,     8,    7,      6,     5,     4,     3,
                                              2,      1,    0.6667, 0.5,  0.3333, 0.25,  0.167, 0.125, 0.0833,
                                              0.0625, 0.05, 0.04,   0.03, 0.02,   0.015, 0.01};

// The smallest step above the zoom; the largest step when there is none.
double NextLargerZoom(double zoom)
{
    // The table descends, so the last step above the zoom is the smallest larger one. For example,
    // 1.5 gives 2, and 32 or more gives 32.
    double larger = ZoomTable.front();
    for (double step : ZoomTable) {
        if (step > zoom)
            larger = step;
    }
    return larger;
}

// The largest step below the zoom; the smallest step when there is none.
double NextSmallerZoom(double zoom)
{
    // The first step below the zoom is the largest smaller one. For example, 1.5 gives 1, and 0.01
    // or less gives 0.01.
    for (double step : ZoomTable) {
        if (step < zoom)
            return step;
    }
    return ZoomTable.back();
}

QCursor MagnifierCursor(const char* path)
{
    // The hotspot is at pixel (6, 5) of the cursor image.
    return QCursor(QPixmap(QString::fromLatin1(path)), 6, 5);
}

} // namespace

// The view itself needs nothing of the host adapter.
PreviewView::PreviewView(IHostAdapter*, Preview* scene, QWidget* parent)
    : PreviewView(RequireCurrentGeneralFilter(), scene, parent)
{
}

PreviewView::PreviewView(GeneralFilter& run, Preview* scene, QWidget* parent)
    : QGraphicsView(scene, parent)
    , run(run)
    , preview(scene)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // The image info is read before the start zoom is scheduled.
    preview->UpdateImageInfo();
    ScheduleStartZoom();
    setFocusPolicy(Qt::NoFocus);
    // While a band is being dragged, the timer repaints the scene so the dashes keep marching even
    // when the pointer is still.
    connect(&bandTimer, &QTimer::timeout, preview, [this] { preview->update(); });
    SetClock(&steadyClock);
}

void PreviewView::SetClock(const RedrawClock* newClock)
{
    clock = newClock;
    // Starting one step in the past makes the first DrawBand advance the dash phase at once.
    nextDashStep = clock->NowMilliseconds() - DashStepMilliseconds;
}

void PreviewView::ResetForNewImage()
{
    preview->UpdateImageInfo();
    ScheduleStartZoom();
}

void PreviewView::ScheduleStartZoom()
{
    // The fit runs from the event loop rather than inside this call.
    if (run.GetFilter()->GetPreviewStartZoom() == FitStartZoom)
        QTimer::singleShot(1, this, &PreviewView::ZoomFit);
}

double PreviewView::CurrentZoom() const
{
    return preview->GetZoom();
}

void PreviewView::SetZoom(double zoom)
{
    preview->setZoom(zoom);
    setTransform(preview->ViewTransform());
}

void PreviewView::ZoomIn()
{
    SetZoom(NextLargerZoom(CurrentZoom()));
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::ZoomOut()
{
    SetZoom(NextSmallerZoom(CurrentZoom()));
    emit geometryChanged(RedrawGeometryChanged);
}

// The zoom counts device pixels, the view's size and margins logical ones.
void PreviewView::ZoomFit()
{
    const QRectF image = preview->sceneRect();
    const double ratio = preview->DeviceRatio();
    // The view's size is scaled by the device ratio and reduced by the margins and the name's
    // height, and the smaller axis wins. For example, ratio 2, width 520 and an image 2000 wide
    // give 2·500/2000 = 0.5; a result above 1.0 is capped at 100 percent.
    SetZoom(std::min({1.0, ratio * (width() - 20.0) / image.width(),
                      ratio * (height() - preview->GetNameHeight() - 25.0) / image.height()}));
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::ZoomOneToOne()
{
    setZoomLevel(1.0);
}

void PreviewView::setZoomLevel(double zoom)
{
    SetZoom(zoom);
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::ZoomInArea(QPoint P0, QPoint P1)
{
    ZoomToArea(P0, P1);
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::ZoomToArea(QPoint topLeft, QPoint bottomRight)
{
    const QPointF s0 = mapToScene(topLeft);
    const QPointF s1 = mapToScene(bottomRight);
    // The zoom is device pixels of the view per scene unit of the area, taking the tighter axis.
    // For example, ratio 1, a view 400 wide and an area 100 wide give 4, unless the height allows
    // less.
    SetZoom(preview->DeviceRatio() * std::min(width() / (s1.x() - s0.x()), height() / (s1.y() - s0.y())));
    centerOn(s0 + (s1 - s0) / 2);
}

void PreviewView::recenterView(double RelativeX, double RelativeY)
{
    const QRectF image = preview->sceneRect();
    // The fractions are scaled by the image's size. For example, 0.5 and 0.5 centre on the middle
    // of the image.
    centerOn(RelativeX * image.width(), RelativeY * image.height());
    preview->GeometryHasChanged();
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::useHandDrag()
{
    // chosenTool is the tool that the temporary modes fall back to.
    chosenTool = currentMode = HandMode;
    ApplyMode();
}

void PreviewView::useZoomTool()
{
    chosenTool = currentMode = ZoomInMode;
    ApplyMode();
}

void PreviewView::spacePressed()
{
    // chosenTool is left alone, so releasing space restores it.
    currentMode = HandMode;
    ApplyMode();
}

void PreviewView::spaceReleased()
{
    currentMode = chosenTool;
    ApplyMode();
}

void PreviewView::ApplyMode()
{
    switch (currentMode) {
    case HandMode:
        setDragMode(QGraphicsView::ScrollHandDrag);
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case ZoomInMode:
        setDragMode(QGraphicsView::NoDrag);
        viewport()->setCursor(MagnifierCursor(":/cursors/magnifying_glass_zoom_in_16_cursor.png"));
        break;
    case ZoomOutMode:
        setDragMode(QGraphicsView::NoDrag);
        viewport()->setCursor(MagnifierCursor(":/cursors/magnifying_glass_zoom_out_16_cursor.png"));
        break;
    default:
        break;
    }
}

void PreviewView::keyPressEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        // Auto-repeats are ignored so a held key does not switch again. Ctrl turns the hand into
        // zoom-in only while the hand is chosen, and Alt gives zoom-out from any tool.
        if (event->key() == Qt::Key_Control && chosenTool == HandMode)
            currentMode = ZoomInMode;
        else if (event->key() == Qt::Key_Alt)
            currentMode = ZoomOutMode;
    }
    ApplyMode();
}

void PreviewView::keyReleaseEvent(QKeyEvent* event)
{
    if (!event->isAutoRepeat()) {
        // Releasing Alt restores the chosen tool only when it is hand or zoom-in. With no tool
        // chosen, zoom-out mode stays in place.
        if (event->key() == Qt::Key_Control && chosenTool == HandMode)
            currentMode = HandMode;
        else if (event->key() == Qt::Key_Alt && (chosenTool == HandMode || chosenTool == ZoomInMode))
            currentMode = chosenTool;
    }
    ApplyMode();
}

void PreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // In every mode a left press shows the unfiltered image; the release handler restores the
        // filtered one.
        preview->setShowOriginal(true);
        preview->update();
    }
    // In hand and zoom-out modes the base class takes the press, which drives the hand's scroll
    // drag.
    if (currentMode != ZoomInMode) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton) {
        bandActive = true;
        // bandStart is in viewport coordinates, the same space that BandRectangle maps the image
        // into.
        bandStart = event->position().toPoint();
        bandTimer.start(BandTimerMilliseconds);
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event)
{
    if (currentMode == ZoomInMode) {
        event->accept();
        const QPoint offset = event->position().toPoint() - bandStart;
        // Only moves beyond the threshold repaint, so a click with a little jitter draws no band.
        if (bandActive && (std::abs(offset.x()) > BandThreshold || std::abs(offset.y()) > BandThreshold))
            preview->update();
    }
    QGraphicsView::mouseMoveEvent(event);
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() at release no longer includes the released button, so this is false after a left
    // release.
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (!leftHeld) {
        // While the dialog holds the original, the image stays unfiltered after the release.
        if (!originalHeld)
            preview->setShowOriginal(false);
        preview->update();
    }
    if (currentMode == ZoomInMode && !leftHeld && bandActive) {
        event->accept();
        FinishBand(event->position().toPoint());
    } else if (currentMode == ZoomOutMode && !leftHeld) {
        // Zoom-out acts on any release that leaves the left button up.
        ZoomOutAbout(event->position().toPoint());
    } else {
        QGraphicsView::mouseReleaseEvent(event);
    }
}

void PreviewView::FinishBand(QPoint releasePosition)
{
    bandActive = false;
    bandTimer.stop();
    bandEnd = releasePosition;
    const auto [topLeft, bottomRight] = BandRectangle();
    // A band wider or taller than the threshold zooms to the area. Anything smaller counts as a
    // click and zooms one step in about the point. For example, a 3×4 drag is a click.
    if (bottomRight.x() - topLeft.x() > BandThreshold || bottomRight.y() - topLeft.y() > BandThreshold) {
        ZoomToArea(topLeft, bottomRight);
    } else {
        // The clicked image point, taken before the zoom moves it.
        const QPointF clicked = mapToScene(topLeft);
        SetZoom(NextLargerZoom(CurrentZoom()));
        emit geometryChanged(RedrawGeometryChanged);
        centerOn(clicked);
    }
    emit geometryChanged(RedrawGeometryChanged);
    preview->update();
}

void PreviewView::ZoomOutAbout(QPoint position)
{
    // The scene point is taken before the zoom moves it, then centred on after the zoom.
    const QPointF released = mapToScene(position);
    SetZoom(NextSmallerZoom(CurrentZoom()));
    emit geometryChanged(RedrawGeometryChanged);
    centerOn(released);
    emit geometryChanged(RedrawGeometryChanged);
}

std::pair<QPoint, QPoint> PreviewView::BandRectangle() const
{
    // The image rectangle is mapped into the viewport so the band can be clamped to it. For
    // example, with the image shown from x 50 to 450, a band from 30 to 200 becomes 50 to 200.
    const QRect image = mapFromScene(preview->sceneRect()).boundingRect();
    const auto clampIntoImage = [&image](int x, int y) {
        return QPoint(std::clamp(x, image.left(), image.right()), std::clamp(y, image.top(), image.bottom()));
    };
    return {clampIntoImage(std::min(bandStart.x(), bandEnd.x()), std::min(bandStart.y(), bandEnd.y())),
            clampIntoImage(std::max(bandStart.x(), bandEnd.x()), std::max(bandStart.y(), bandEnd.y()))};
}

void PreviewView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    if (bandActive)
        DrawBand();
}

void PreviewView::DrawBand()
{
    // The phase advances at most once per step time, whatever the paint rate, and cycles through 8
    // phases.
    const qint64 now = clock->NowMilliseconds();
    if (now >= nextDashStep) {
        dashPhase = (dashPhase + 1) % DashPhases;
        nextDashStep = now + DashStepMilliseconds;
    }
    // The band's end follows the cursor itself, so timer repaints track the pointer without move
    // events.
    bandEnd = viewport()->mapFromGlobal(QCursor::pos());
    const auto [topLeft, bottomRight] = BandRectangle();
    const QPoint topRight(bottomRight.x(), topLeft.y());
    const QPoint bottomLeft(topLeft.x(), bottomRight.y());

    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::black, 0, Qt::CustomDashLine, Qt::SquareCap, Qt::BevelJoin);
    // A cosmetic pen stays one device pixel wide whatever the view's transform.
    pen.setCosmetic(true);
    pen.setDashPattern({4, 4});
    const auto drawEdges = [&](const QColor& colour, int dashOffset) {
        pen.setColor(colour);
        pen.setDashOffset(dashOffset);
        painter.setPen(pen);
        painter.drawLine(topLeft, topRight);
        painter.drawLine(topRight, bottomRight);
        painter.drawLine(bottomRight, bottomLeft);
        painter.drawLine(bottomLeft, topLeft);
    };
    // The white dashes are offset by 4, half the 8-pixel pattern, so they fill the black ones'
    // gaps. Shifting both by the phase makes the band march.
    drawEdges(Qt::black, 7 - dashPhase);
    drawEdges(Qt::white, 11 - dashPhase);
}

void PreviewView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    const int delta = event->angleDelta().y();
    // A purely sideways turn carries no zoom direction.
    if (delta == 0)
        return;
    const QPoint pointer = event->position().toPoint();
    const qint64 now = clock->NowMilliseconds();
    // A new anchor is taken on the first wheel event or after a pause longer than the run time.
    // Within a run, the image point first under the pointer stays the one kept there.
    if (!lastWheelTime || now - *lastWheelTime > WheelRunMilliseconds)
        wheelAnchor = mapToScene(pointer);
    lastWheelTime = now;
    // The view's centre in scene coordinates is taken before the zoom.
    const QPointF centre = mapToScene((viewport()->width() - 1) / 2, (viewport()->height() - 1) / 2);
    SetZoom(CurrentZoom() * (delta < 0 ? WheelOutFactor : WheelInFactor));
    const QPointF underPointer = mapToScene(pointer);
    // Moving the centre by the anchor's drift brings the anchor back under the pointer. For
    // example, an anchor at (100, 100) that now maps to (110, 105) shifts the centre by (-10, -5).
    centerOn(centre - (underPointer - wheelAnchor));
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::scrollContentsBy(int dx, int dy)
{
    // Scrolling is reported to the scene before the base class scrolls.
    preview->GeometryHasChanged();
    QGraphicsView::scrollContentsBy(dx, dy);
    emit geometryChanged(RedrawGeometryChanged);
}

void PreviewView::resizeEvent(QResizeEvent* event)
{
    emit geometryChanged(RedrawGeometryChanged);
    preview->GeometryHasChanged();
    QGraphicsView::resizeEvent(event);
}

void PreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a menu the event is dropped.
    if (contextMenu)
        contextMenu->exec(QCursor::pos());
}
