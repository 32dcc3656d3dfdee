/*
 * A QGraphicsScene that shows the filter's preview. It takes the selection size and document name
 * from the host adapter, hands the viewport and zoom to a TileRenderer, and in drawBackground
 * paints the renderer's pixmaps with a matte, drop shadow, split view, progress bar and name.
 * Renderer signals trigger repaints, error boxes and completion. RunFilterStep1 and RunFilterStep2
 * wait, by retrying on a timer, until a paint has set the viewport. Failures in rendering and
 * drawing pass through RunGuarded into an error state, which skips painting until the geometry or
 * the parameters change.
 */
#include "preview/Preview.h"

#include "core/host/IHostAdapter.h"
#include "core/parameters/Preferences.h"
#include "core/render/RenderAbortException.h"
#include "core/support/PixelLayout.h"
#include "core/support/PixelRect.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "gui/QMColorConversion.h"
#include "gui/UserPrompts.h"

#include <QApplication>
#include <QBrush>
#include <QFontMetrics>
#include <QGraphicsView>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Bounds for setZoom; setZoom may then raise the zoom further for a tiny image.
constexpr double MinimumZoom = 0.01;
constexpr double MaximumZoom = 32.0;
// How long the progress bar stays visible after the activity clock was last reset.
constexpr int ActivityMilliseconds = 500;
const QColor Background(191, 191, 191);
// Shadow rings from the one next to the image outwards, lightening towards the Background grey.
constexpr int ShadowGreys[14] = {144, 151, 157, 163, 168, 173, 177, 180, 183, 185, 187, 188, 189, 190};

// The union of two rectangles given by inclusive corners.
QRegion CornerRegion(QPoint a0, QPoint a1, QPoint b0, QPoint b1)
{
    // QRect from two points includes both corners, so (0,0) to (2,2) covers 3 by 3 pixels.
    return QRegion(QRect(a0, a1)).united(QRegion(QRect(b0, b1)));
}

// A one-pixel line from one point to another along an axis, both ends included, filled as a
// rectangle so that it covers whole pixels at any device pixel ratio.
void FillLine(QPainter& painter, QPointF from, QPointF to, const QColor& colour)
{
    // From (5,3) to (5,7) this fills (5,3) up to (6,8): one pixel wide and five tall.
    const QPointF topLeft(std::min(from.x(), to.x()), std::min(from.y(), to.y()));
    const QPointF bottomRight(std::max(from.x(), to.x()) + 1, std::max(from.y(), to.y()) + 1);
    painter.fillRect(QRectF(topLeft, bottomRight), colour);
}

} // namespace

// Ignores the adapter argument and uses the current general filter.
Preview::Preview(QObject* parent, IHostAdapter*)
    : Preview(parent, RequireCurrentGeneralFilter())
{
}

Preview::Preview(QObject* parent, GeneralFilter& run)
    : QGraphicsScene(parent)
    , run(run)
    , hostAdapter(run.GetHostAdapter())
    , renderer(run)
{
    // Registration lets PreviewErrorException travel in signals such as renderingError, which Qt
    // needs for queued connections.
    qRegisterMetaType<PreviewErrorException>();
    ReadImageInfo();
    update();
    connect(&renderer, &TileRenderer::newPixmapAvailable, this, [this] { update(); });
    connect(&renderer, &TileRenderer::renderingError, this, &Preview::showError);
    connect(&renderer, &TileRenderer::FullResCompleted, this, &Preview::allDone);
    connect(&renderer, &TileRenderer::forcePipelineRerun, this, &Preview::forwardRerunRequest);
    activityClock.Start();
    cornerBottomRight = QImage(QStringLiteral(":/corner.png"));
    // One corner image mirrored three ways supplies all four shadow corners.
    cornerTopLeft = cornerBottomRight.mirrored(true, true);
    cornerTopRight = cornerBottomRight.mirrored(false, true);
    cornerBottomLeft = cornerBottomRight.mirrored(true, false);
}

Preview::~Preview()
{
    // Stops rendering and waits for it before the scene's members are destroyed.
    renderer.StopAndWait();
}

void Preview::ReadImageInfo()
{
    PixelRect bounds;
    hostAdapter->GetSelectionBounds(bounds);
    // The scene is measured in selection pixels, and zoom scales from that size.
    setSceneRect(0, 0, bounds.Width(), bounds.Height());
    nameFont = QFont(font().family(), 12);
    documentName = hostAdapter->GetDocumentName();
    // An empty name takes no height, so DrawName's band is empty.
    nameSize = documentName.isEmpty() ? QSize(0, 0) : QFontMetrics(nameFont).size(Qt::TextSingleLine, documentName);
}

void Preview::setZoom(double newZoom)
{
    zoom = std::clamp(newZoom, MinimumZoom, MaximumZoom);
    const QRectF scene = sceneRect();
    // Keeps at least 3 pixels on each side. For example, a width of 100 at zoom 0.01 gives 1
    // pixel, so zoom becomes 0.03.
    if (zoom * scene.width() < 3)
        zoom = 3 / scene.width();
    if (zoom * scene.height() < 3)
        zoom = 3 / scene.height();
    // The next paint passes the new zoom to the renderer.
    geometryChanged = true;
    emit CurrentZoomChanged(zoom);
}

void Preview::UpdateImageInfo()
{
    geometryChanged = true;
    // Makes the filter steps wait until the next paint sets the viewport again.
    viewportSet = false;
    errorState = false;
    ReadImageInfo();
    update();
}

bool Preview::StopRendering()
{
    renderer.StopAndWait();
    return true;
}

void Preview::GeometryHasChanged()
{
    geometryChanged = true;
}

template <typename Step>
void Preview::RunGuarded(Step step)
{
    // Aborts and unknown exceptions are swallowed without a box. Memory failures and render
    // failures become error states.
    try {
        step();
    } catch (const PreviewErrorException& error) {
        EnterErrorState(error);
    } catch (const std::bad_alloc&) {
        EnterErrorState(PreviewErrorException(QMResult::OutOfMemory));
    } catch (const RenderAbortException&) {
    } catch (const RenderException&) {
        // A host that failed to deliver pixels is a failure the user must see.
        EnterErrorState(PreviewErrorException(QMResult::Failed));
    } catch (...) {
    }
}

void Preview::EnterErrorState(const PreviewErrorException& error)
{
    errorState = true;
    // Cleared so that drawBackground keeps skipping until the geometry or the parameters change.
    geometryChanged = false;
    showError(error);
}

void Preview::RunFilterStep1()
{
    // The viewport is set only while drawing, so this asks for a paint and retries 1 ms later.
    if (!viewportSet) {
        update();
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    progress = 0.0;
    activityClock.Reset();
    // A repaint 100 ms on shows early progress.
    QTimer::singleShot(100, this, [this] { update(); });
    RunGuarded([this] { renderer.Step1(); });
}

void Preview::RunFilterStep2()
{
    if (!viewportSet) {
        update();
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    activityClock.Reset();
    RunGuarded([this] { renderer.Step2(); });
    QTimer::singleShot(100, this, [this] { update(); });
}

// The clock is taken by value, moved in and restarted.
void Preview::SetActivityClock(Stopwatch clock)
{
    activityClock = std::move(clock);
    activityClock.Start();
}

void Preview::abortRendering()
{
    renderer.Abort();
}

void Preview::setSplitMode(SPLITMODE newMode)
{
    splitMode = newMode;
    update();
}

void Preview::showError(PreviewErrorException e)
{
    // Only one box at a time; errors that arrive while it is open are dropped.
    if (errorBoxOpen)
        return;
    errorBoxOpen = true;
    // A modal box inside a paint is unsupported: it follows the drawing.
    if (drawing)
        QTimer::singleShot(0, this, [this, e] { ShowErrorBox(e); });
    else
        ShowErrorBox(e);
}

void Preview::ShowErrorBox(const PreviewErrorException& error)
{
    UserPrompts::Current().Critical(QApplication::focusWidget(), ProductName(), error.Message());
    // Cleared only once Critical returns.
    errorBoxOpen = false;
}

void Preview::setShowOriginal(bool Original)
{
    showOriginal = Original;
    update();
}

void Preview::allDone()
{
    progress = 1.0;
}

void Preview::forwardRerunRequest()
{
    emit forcePipelineRerun();
}

void Preview::drawBackground(QPainter* painter, const QRectF& rect)
{
    // Skips when no zoom is set yet, or when a paint starts while one is already running.
    if (zoom == 0.0 || drawing)
        return;
    if (errorState) {
        // After a failure, drawing resumes only when the geometry changes or the parameter map
        // differs from the one that failed.
        if (!geometryChanged && run.GetParameterMap() == drawnParameters)
            return;
        errorState = false;
    }
    drawing = true;
    painter->save();
    RunGuarded([&] { DrawLayers(*painter, rect); });
    painter->restore();
    drawing = false;
}

void Preview::DrawLayers(QPainter& painter, const QRectF& rect)
{
    // Recorded before drawing, so a failure below is compared against these parameters.
    drawnParameters = run.GetParameterMap();
    const QRectF visible = rect.intersected(sceneRect());
    QGraphicsView* view = views().value(0);
    if (!view)
        return;
    const double ratio = DeviceRatio();
    const QRect viewport(0, 0, view->viewport()->width(), view->viewport()->height());
    if (geometryChanged) {
        const QRectF deviceViewport(0, 0, viewport.width() * ratio, viewport.height() * ratio);
        // The renderer gets the viewport in device pixels and returns the image position in device
        // pixels.
        imagePosition = renderer.SetViewport(rect, sceneRect(), deviceViewport, zoom, ratio);
        viewportSet = true;
    }

    // The layers are drawn in viewport coordinates, not scene coordinates.
    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    painter.fillRect(viewport, Background);

    PixelLayout layout;
    hostAdapter->GetPixelLayout(layout);
    // A matte is needed only when the pixels carry alpha.
    const QBrush matte = layout.hasAlpha ? MatteBrush(visible, ratio) : QBrush(Background);

    // The renderer places the image in device pixels; its pixmaps carry the ratio.
    const QPointF position = QPointF(imagePosition) / ratio;
    QPixmap* image = showOriginal ? renderer.GetOriginalPixmap() : renderer.GetCurrentPixmap();
    double imageBottom = position.y();
    if (image) {
        const QRectF area(position, image->deviceIndependentSize());
        if (layout.hasAlpha)
            painter.fillRect(area, matte);
        painter.drawPixmap(position, *image);
        const QRect shadowed = area.toAlignedRect();
        DrawDropShadow(painter, shadowed.x(), shadowed.y(), shadowed.width(), shadowed.height());
        imageBottom = area.bottom();
    }

    if (splitMode != 0)
        DrawSplit(painter, position, ratio);

    // The bar shows while rendering and for ActivityMilliseconds after the clock's last reset.
    if (renderer.IsRendering() || activityClock.ElapsedMilliseconds() < ActivityMilliseconds)
        DrawProgressBar(painter);
    DrawName(painter, viewport, imageBottom);

    emit CurrentRectangleChanged(visible);
    geometryChanged = false;
}

double Preview::DeviceRatio() const
{
    const QGraphicsView* view = views().value(0);
    return view ? view->devicePixelRatioF() : 1.0;
}

QTransform Preview::ViewTransform() const
{
    // The zoom maps scene pixels to device pixels, and dividing by the ratio gives logical pixels.
    const double scale = zoom / DeviceRatio();
    return QTransform::fromScale(scale, scale);
}

QBrush Preview::MatteBrush(const QRectF& visible, double ratio) const
{
    const Preferences preferences;
    // The matte preference selects 0 to 4; any other value falls back to the background grey.
    switch (preferences.PreviewMatte()) {
    case 0: {
        const int s = preferences.PreviewCheckerboardSize();
        const QColor first = ToQColor(preferences.PreviewCheckerboardColor1());
        const QColor second = ToQColor(preferences.PreviewCheckerboardColor2());
        // With s = 8 the tile is 16 by 16, with the second colour at (8,0) and (0,8).
        QImage tile(2 * s, 2 * s, QImage::Format_RGB32);
        tile.fill(first);
        QPainter tilePainter(&tile);
        tilePainter.fillRect(s, 0, s, s, second);
        tilePainter.fillRect(0, s, s, s, second);
        tilePainter.end();
        QBrush brush(tile);
        // Offsets the pattern by the scrolled amount, truncated to whole pixels, so the checkers
        // stay in step with the image.
        brush.setTransform(QTransform::fromTranslate(static_cast<int>(visible.left() * zoom) / ratio,
                                                     static_cast<int>(visible.top() * zoom) / ratio));
        return brush;
    }
    case 1:
        return QBrush(Qt::black);
    case 2:
        return QBrush(Qt::gray);
    case 3:
        return QBrush(Qt::white);
    case 4:
        return QBrush(ToQColor(preferences.CustomMatteColor()));
    default:
        return QBrush(Background);
    }
}

void Preview::DrawDropShadow(QPainter& painter, int x, int y, int w, int h)
{
    // Fades the shadow on small images. A shortest side of 114 gives (114 − 28) / 172 = 0.5; 28 or
    // less hides it, and 200 or more shows it fully.
    const int shortest = std::min(w, h);
    if (shortest < 200)
        painter.setOpacity(std::clamp((shortest - 28) / 172.0, 0.0, 1.0));
    // Ring i lies i + 1 pixels outside each edge and stops 15 pixels short of the corners, where
    // the corner images go.
    for (int i = 0; i < 14; ++i) {
        const QColor grey(ShadowGreys[i], ShadowGreys[i], ShadowGreys[i]);
        FillLine(painter, {x + 15.0, y - 1.0 - i}, {x + w - 15.0, y - 1.0 - i}, grey);
        FillLine(painter, {x - 1.0 - i, y + 15.0}, {x - 1.0 - i, y + h - 15.0}, grey);
        FillLine(painter, {x + w + i + 0.0, y + 15.0}, {x + w + i + 0.0, y + h - 15.0}, grey);
        FillLine(painter, {x + 15.0, y + h + i + 0.0}, {x + w - 15.0, y + h + i + 0.0}, grey);
    }
    // Each corner image is clipped to an L-shaped region that lies right of or below (and so on)
    // the image, so it never covers image pixels.
    painter.setClipRegion(
        CornerRegion({x + w, y + h - 14}, {x + w + 14, y + h + 15}, {x + w - 14, y + h}, {x + w + 15, y + h + 14}));
    painter.drawImage(x + w - 15, y + h - 15, cornerBottomRight);
    painter.setClipRegion(
        CornerRegion({x - 15, y + h - 14}, {x - 1, y + h + 15}, {x - 15, y + h}, {x + 14, y + h + 14}));
    painter.drawImage(x - 15, y + h - 15, cornerBottomLeft);
    painter.setClipRegion(CornerRegion({x - 15, y - 15}, {x - 1, y + 14}, {x - 15, y - 15}, {x + 14, y - 1}));
    painter.drawImage(x - 15, y - 15, cornerTopLeft);
    painter.setClipRegion(
        CornerRegion({x + w - 14, y - 15}, {x + w + 15, y - 1}, {x + w, y - 14}, {x + w + 14, y + 15}));
    painter.drawImage(x + w - 15, y - 15, cornerTopRight);
    // Resets the clip and opacity so that later layers draw normally.
    painter.setClipping(false);
    painter.setOpacity(1.0);
}

// The unfiltered image over the top or left half of the image, with a line along the split.
void Preview::DrawSplit(QPainter& painter, QPointF position, double ratio)
{
    QPixmap* original = renderer.GetSplitOriginalPixmap();
    if (!original)
        return;
    const int w = original->width();
    const int h = original->height();
    const double left = position.x();
    const double top = position.y();
    // Mode 1 shows the top half of the original and mode 2 the left half. With h = 401, 200 device
    // rows are shown and the line lies 200 / ratio below the top.
    if (splitMode == 1) {
        painter.drawPixmap(position, *original, QRectF(0, 0, w, h / 2));
        const double split = top + (h / 2) / ratio;
        FillLine(painter, {left, split}, {left + w / ratio, split}, Qt::gray);
    } else if (splitMode == 2) {
        painter.drawPixmap(position, *original, QRectF(0, 0, w / 2, h));
        const double split = left + (w / 2) / ratio;
        FillLine(painter, {split, top}, {split, top + h / ratio}, Qt::gray);
    }
}

void Preview::DrawProgressBar(QPainter& painter)
{
    // While rendering, the clock is reset so the bar lasts 500 ms after the end. Progress is at
    // least 0.05 so some fill shows, and repaints come every 200 ms.
    if (renderer.IsRendering()) {
        activityClock.Reset();
        progress = std::max(0.05, renderer.GetProgress());
        QTimer::singleShot(200, this, [this] { update(); });
    } else {
        QTimer::singleShot(500, this, [this] { update(); });
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QGraphicsView* view = views().value(0);
    // Only reached from DrawLayers after it found a view, so view is not null.
    const int W = view->width();
    const int H = view->height();
    // With a 1000 by 500 view, the bar is at (400, 450), 200 by 10, with r = 3 and a fill of 194 ×
    // progress.
    const int left = static_cast<int>(0.4 * W);
    const int top = static_cast<int>(0.9 * H);
    const int width = static_cast<int>(0.2 * W);
    const int height = std::max(static_cast<int>(0.02 * H), 2);
    const int r = static_cast<int>(0.33 * height);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRect(left, top, width, height), r, r);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRect(left + r, top + r, static_cast<int>((width - 2 * r) * progress), height - 2 * r), Qt::gray);
}

void Preview::DrawName(QPainter& painter, const QRect& viewport, double imageBottom)
{
    const int nameHeight = nameSize.height();
    // The name is left out when the image reaches down into its band.
    if (imageBottom > viewport.height() - 1 - nameHeight)
        return;
    painter.setFont(nameFont);
    const QRect band(0, viewport.height() - nameHeight, viewport.width(), nameHeight);
    painter.setPen(Qt::white);
    // A white copy one pixel lower sets off the black text on any background.
    painter.drawText(band.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, documentName);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop, documentName);
}
