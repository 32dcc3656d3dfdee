#include "preview/Preview.h"

#include "core/host/IHostAdapter.h"
#include "core/image/PixelLayout.h"
#include "core/image/PixelRect.h"
#include "core/parameters/Preferences.h"
#include "core/render/RenderAbortException.h"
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

namespace {

constexpr double MinimumZoom = 0.01;
constexpr double MaximumZoom = 32.0;
constexpr int ActivityMilliseconds = 500;
const QColor Background(191, 191, 191);
constexpr int ShadowGreys[14] = {144, 151, 157, 163, 168, 173, 177, 180, 183, 185, 187, 188, 189, 190};

// The union of two rectangles given by inclusive corners.
QRegion CornerRegion(QPoint a0, QPoint a1, QPoint b0, QPoint b1)
{
    return QRegion(QRect(a0, a1)).united(QRegion(QRect(b0, b1)));
}

} // namespace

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
    qRegisterMetaType<PreviewErrorException>();
    ReadImageInfo();
    update();
    connect(&renderer, &TileRenderer::newPixmapAvailable, this, [this] { update(); });
    connect(&renderer, &TileRenderer::renderingError, this, &Preview::showError);
    connect(&renderer, &TileRenderer::FullResCompleted, this, &Preview::allDone);
    connect(&renderer, &TileRenderer::forcePipelineRerun, this, &Preview::forwardRerunRequest);
    activityClock.start();
    cornerBottomRight = QImage(QStringLiteral(":/corner.png"));
    cornerTopLeft = cornerBottomRight.mirrored(true, true);
    cornerTopRight = cornerBottomRight.mirrored(false, true);
    cornerBottomLeft = cornerBottomRight.mirrored(true, false);
}

Preview::~Preview()
{
    renderer.StopAndWait();
}

void Preview::ReadImageInfo()
{
    PixelRect bounds;
    hostAdapter->GetSelectionBounds(bounds);
    setSceneRect(0, 0, bounds.Width(), bounds.Height());
    nameFont = QFont(font().family(), 12);
    documentName = hostAdapter->GetDocumentName();
    nameSize = documentName.isEmpty() ? QSize(0, 0) : QFontMetrics(nameFont).size(Qt::TextSingleLine, documentName);
}

void Preview::setZoom(double newZoom)
{
    zoom = std::clamp(newZoom, MinimumZoom, MaximumZoom);
    const QRectF scene = sceneRect();
    if (zoom * scene.width() < 3)
        zoom = 3 / scene.width();
    if (zoom * scene.height() < 3)
        zoom = 3 / scene.height();
    geometryChanged = true;
    emit CurrentZoomChanged(zoom);
}

void Preview::UpdateImageInfo()
{
    geometryChanged = true;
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
    geometryChanged = false;
    showError(error);
}

void Preview::RunFilterStep1()
{
    if (!viewportSet) {
        update();
        QTimer::singleShot(1, this, &Preview::RunFilterStep1);
        return;
    }
    progress = 0.0;
    activityClock.restart();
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
    activityClock.restart();
    RunGuarded([this] { renderer.Step2(); });
    QTimer::singleShot(100, this, [this] { update(); });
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
    if (zoom == 0.0 || drawing)
        return;
    if (errorState) {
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
    drawnParameters = run.GetParameterMap();
    const QRectF visible = rect.intersected(sceneRect());
    QGraphicsView* view = views().value(0);
    if (!view)
        return;
    const QRect viewport(0, 0, view->viewport()->width(), view->viewport()->height());
    if (geometryChanged) {
        imagePosition = renderer.SetViewport(rect, sceneRect(), QRectF(viewport), zoom);
        viewportSet = true;
    }

    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    painter.fillRect(viewport, Background);

    PixelLayout layout;
    hostAdapter->GetPixelLayout(layout);
    const QBrush matte = layout.hasAlpha ? MatteBrush(visible) : QBrush(Background);

    QPixmap* image = showOriginal ? renderer.GetOriginalPixmap() : renderer.GetCurrentPixmap();
    int imageBottom = imagePosition.y();
    if (image) {
        const QRect area(imagePosition, image->size());
        if (layout.hasAlpha)
            painter.fillRect(area, matte);
        painter.drawPixmap(imagePosition, *image);
        DrawDropShadow(painter, area.x(), area.y(), area.width(), area.height());
        imageBottom = imagePosition.y() + image->height();
    }

    if (splitMode != 0) {
        if (QPixmap* original = renderer.GetSplitOriginalPixmap()) {
            const int w = original->width();
            const int h = original->height();
            const int left = imagePosition.x();
            const int top = imagePosition.y();
            painter.setPen(QPen(Qt::gray));
            if (splitMode == 1) {
                painter.drawPixmap(left, top, *original, 0, 0, w, h / 2);
                painter.drawLine(left, top + h / 2, left + w, top + h / 2);
            } else if (splitMode == 2) {
                painter.drawPixmap(left, top, *original, 0, 0, w / 2, h);
                painter.drawLine(left + w / 2, top, left + w / 2, top + h);
            }
        }
    }

    if (renderer.IsRendering() || activityClock.elapsed() < ActivityMilliseconds)
        DrawProgressBar(painter);
    DrawName(painter, viewport, imageBottom);

    emit CurrentRectangleChanged(visible);
    geometryChanged = false;
}

QBrush Preview::MatteBrush(const QRectF& visible) const
{
    const Preferences preferences;
    switch (preferences.PreviewMatte()) {
    case 0: {
        const int s = preferences.PreviewCheckerboardSize();
        const QColor first = ToQColor(preferences.PreviewCheckerboardColor1());
        const QColor second = ToQColor(preferences.PreviewCheckerboardColor2());
        QImage tile(2 * s, 2 * s, QImage::Format_RGB32);
        tile.fill(first);
        QPainter tilePainter(&tile);
        tilePainter.fillRect(s, 0, s, s, second);
        tilePainter.fillRect(0, s, s, s, second);
        tilePainter.end();
        QBrush brush(tile);
        brush.setTransform(
            QTransform::fromTranslate(static_cast<int>(visible.left() * zoom), static_cast<int>(visible.top() * zoom)));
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
    const int shortest = std::min(w, h);
    if (shortest < 200)
        painter.setOpacity(std::clamp((shortest - 28) / 172.0, 0.0, 1.0));
    for (int i = 0; i < 14; ++i) {
        painter.setPen(QColor(ShadowGreys[i], ShadowGreys[i], ShadowGreys[i]));
        painter.drawLine(x + 15, y - 1 - i, x + w - 15, y - 1 - i);
        painter.drawLine(x - 1 - i, y + 15, x - 1 - i, y + h - 15);
        painter.drawLine(x + w + i, y + 15, x + w + i, y + h - 15);
        painter.drawLine(x + 15, y + h + i, x + w - 15, y + h + i);
    }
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
    painter.setClipping(false);
    painter.setOpacity(1.0);
}

void Preview::DrawProgressBar(QPainter& painter)
{
    if (renderer.IsRendering()) {
        activityClock.restart();
        progress = std::max(0.05, renderer.GetProgress());
        QTimer::singleShot(200, this, [this] { update(); });
    } else {
        QTimer::singleShot(500, this, [this] { update(); });
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QGraphicsView* view = views().value(0);
    const int W = view->width();
    const int H = view->height();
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

void Preview::DrawName(QPainter& painter, const QRect& viewport, int imageBottom)
{
    const int nameHeight = nameSize.height();
    if (imageBottom > viewport.height() - 1 - nameHeight)
        return;
    painter.setFont(nameFont);
    const QRect band(0, viewport.height() - nameHeight, viewport.width(), nameHeight);
    painter.setPen(Qt::white);
    painter.drawText(band.translated(0, 1), Qt::AlignHCenter | Qt::AlignTop, documentName);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop, documentName);
}
