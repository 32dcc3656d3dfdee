#include "preview/TileRenderer.h"

#include "core/host/IHostAdapter.h"
#include "core/parameters/Preferences.h"
#include "core/support/QMResult.h"
#include "filter/GeneralFilter.h"
#include "preview/PreviewImages.h"

#include <QCoreApplication>

#include <cmath>
#include <new>

namespace {

constexpr int RetryMilliseconds = 5;

// Where one axis of the image goes: its offset in the viewport (device pixels), the part of it that
// is visible (image pixels) and the part requested (display pixels).
struct AxisPlacement
{
    int offset = 0;
    double visibleStart = 0;
    double visibleSize = 0;
    double requestedStart = 0;
    double requestedSize = 0;
};

// A scaled side that fits is centred and requested whole; a larger one starts at 0 and only its
// visible part is requested. Scrolling moves by logical pixels, so the far end of a side can stop a
// device pixel short of the viewport's edge (an odd side at a device pixel ratio of 2); there the
// visible part starts that much earlier, so that the image's last pixel lies at the edge and no
// background shows beside it.
AxisPlacement PlaceAxis(int scaled, int viewport, double zoom, double visibleStart, double visibleSize)
{
    AxisPlacement axis {0, visibleStart, visibleSize, 0, static_cast<double>(scaled)};
    if (scaled <= viewport) {
        axis.offset = (viewport - scaled) / 2;
        return axis;
    }
    axis.requestedStart = std::floor(zoom * visibleStart + 0.5);
    axis.requestedSize = static_cast<int>(zoom * visibleSize);
    const double shortfall = axis.requestedStart + viewport - scaled;
    if (shortfall > 0) {
        axis.requestedStart -= shortfall;
        axis.requestedSize += shortfall;
        axis.visibleStart -= shortfall / zoom;
        axis.visibleSize += shortfall / zoom;
    }
    return axis;
}

} // namespace

TileRenderer::TileRenderer()
    : TileRenderer(RequireCurrentGeneralFilter())
{
}

TileRenderer::TileRenderer(GeneralFilter& run)
    : run(run)
    , lowResTile(run, 3.0)
    , fullResTile(run, 1.0)
{
    connect(&lowResTile, &PreviewTile::processDone, this, &TileRenderer::LowResProcessingDone);
    connect(&fullResTile, &PreviewTile::processDone, this, &TileRenderer::FullResProcessingDone);
    connect(&lowResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&fullResTile, &PreviewTile::renderingError, this, &TileRenderer::processError);
    connect(&lowResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&fullResTile, &PreviewTile::forcePipelineRerun, this, &TileRenderer::forwardRerunRequest);
    connect(&retryTimer, &QTimer::timeout, this, &TileRenderer::RetryFullRes);
    progressive = false;
}

TileRenderer::~TileRenderer() = default;

QPoint TileRenderer::SetViewport(const QRectF& exposed, const QRectF& sceneRect, const QRectF& viewportRect,
                                 double zoom, double ratio)
{
    progressive = Preferences().UseProgressivePreview(run.GetFilter()->GetClassName()) && zoom < 2.0;
    const QRectF exposedImage = exposed.intersected(sceneRect);
    const int viewportWidth = static_cast<int>(viewportRect.width());
    const int viewportHeight = static_cast<int>(viewportRect.height());
    PixelRect selection;
    run.GetHostAdapter()->GetSelectionBounds(selection);
    // The full-resolution tile takes the image's size at the zoom as it is, so that at zoom 1 it
    // shows the image's own pixels; the low-resolution tile a size its factor divides, up to 2 device
    // pixels (5 at ratio 2) smaller. Both are placed at the full size's offset and asked for the same
    // part: the low-resolution pixmap starts at the same corner and ends that much short of the
    // image's right and bottom edges, with the drop shadow around it, until the full-resolution
    // pixmap covers the whole image.
    const QSize fullSize = GetScaledImageSize(selection, zoom, fullResTile.DeviceFactor(ratio));
    const QSize lowSize = GetScaledImageSize(selection, zoom, lowResTile.DeviceFactor(ratio));

    const AxisPlacement across =
        PlaceAxis(fullSize.width(), viewportWidth, zoom, exposedImage.x(), exposedImage.width());
    const AxisPlacement down =
        PlaceAxis(fullSize.height(), viewportHeight, zoom, exposedImage.y(), exposedImage.height());
    const QRectF visible(across.visibleStart, down.visibleStart, across.visibleSize, down.visibleSize);
    const QRectF requested(across.requestedStart, down.requestedStart, across.requestedSize, down.requestedSize);

    lowResTile.Abort();
    fullResTile.Abort();
    lowResTile.SetRegion(visible, requested, lowSize, zoom, ratio);
    fullResTile.SetRegion(visible, requested, fullSize, zoom, ratio);
    return {across.offset, down.offset};
}

void TileRenderer::Step1()
{
    if (progressive)
        ProcessLowRes();
    else
        ProcessFullRes();
}

void TileRenderer::Step2()
{
    if (progressive)
        ProcessFullRes();
}

void TileRenderer::processError(PreviewErrorException error)
{
    emit renderingError(error);
}

void TileRenderer::forwardRerunRequest()
{
    emit forcePipelineRerun();
}

void TileRenderer::ProcessLowRes()
{
    if (waiting > 0) {
        // Reached from an event inside a wait: no nested wait, the retry timer takes over.
        StartRetryTimer();
        return;
    }
    retryTimer.stop();
    lowResTile.Abort();
    fullResTile.Abort();
    WaitForTiles();
    lowResTile.GetOriginalPixmap();
    lowResTile.Start();
    emit newPixmapAvailable();
}

void TileRenderer::ProcessFullRes()
{
    if (EitherRunning()) {
        fullResTile.Abort();
        StartRetryTimer();
        return;
    }
    retryTimer.stop();
    fullResTile.GetOriginalPixmap();
    fullResTile.Start();
}

void TileRenderer::RetryFullRes()
{
    try {
        ProcessFullRes();
    } catch (const std::bad_alloc&) {
        retryTimer.stop();
        emit renderingError(PreviewErrorException(QMResult::OutOfMemory));
    } catch (...) {
        retryTimer.stop();
        emit renderingError(PreviewErrorException(QMResult::Failed));
    }
}

void TileRenderer::LowResProcessingDone()
{
    if (progressive)
        fullResTile.SetResultStale();
    emit newPixmapAvailable();
}

void TileRenderer::FullResProcessingDone()
{
    emit FullResCompleted();
    emit newPixmapAvailable();
}

QPixmap* TileRenderer::GetCurrentPixmap()
{
    if (QPixmap* full = fullResTile.GetResultPixmap())
        return full;
    if (progressive) {
        if (QPixmap* low = lowResTile.GetResultPixmap())
            return low;
    }
    return lowResTile.GetOriginalPixmap();
}

QPixmap* TileRenderer::GetOriginalPixmap()
{
    return fullResTile.GetOriginalPixmap();
}

QPixmap* TileRenderer::GetSplitOriginalPixmap()
{
    PreviewTile& tile = fullResTile.IsSourceStale() ? lowResTile : fullResTile;
    return tile.GetOriginalPixmap();
}

bool TileRenderer::IsRendering() const
{
    return fullResTile.IsRunning() || lowResTile.IsRunning();
}

double TileRenderer::GetProgress() const
{
    return fullResTile.IsRunning() ? fullResTile.GetProgress() : 0.0;
}

void TileRenderer::Abort()
{
    lowResTile.Abort();
    fullResTile.Abort();
}

void TileRenderer::StopAndWait()
{
    Abort();
    WaitForTiles();
    // A stopped renderer starts no pass by itself; the dialog restarts it when it is due.
    retryTimer.stop();
}

bool TileRenderer::EitherRunning() const
{
    return fullResTile.IsRunning() || lowResTile.IsRunning();
}

void TileRenderer::StartRetryTimer()
{
    retryTimer.start(RetryMilliseconds);
}

void TileRenderer::WaitForTiles()
{
    ++waiting;
    while (EitherRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    --waiting;
}
