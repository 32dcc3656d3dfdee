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

// Offset and requested span of one axis: a scaled side that fits is centred and requested whole;
// a larger one starts at 0 and only its visible part is requested.
void PlaceAxis(int scaled, int viewport, double zoom, double visibleStart, double visibleSize, int& offset,
               double& requestedStart, double& requestedSize)
{
    if (scaled <= viewport) {
        offset = (viewport - scaled) / 2;
        requestedStart = 0;
        requestedSize = scaled;
    } else {
        offset = 0;
        requestedStart = std::floor(zoom * visibleStart + 0.5);
        requestedSize = static_cast<int>(zoom * visibleSize);
    }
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
    const QRectF visible = exposed.intersected(sceneRect);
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

    QPoint offset;
    double x, y, width, height;
    PlaceAxis(fullSize.width(), viewportWidth, zoom, visible.x(), visible.width(), offset.rx(), x, width);
    PlaceAxis(fullSize.height(), viewportHeight, zoom, visible.y(), visible.height(), offset.ry(), y, height);
    const QRectF requested(x, y, width, height);

    lowResTile.Abort();
    fullResTile.Abort();
    lowResTile.SetRegion(visible, requested, lowSize, zoom, ratio);
    fullResTile.SetRegion(visible, requested, fullSize, zoom, ratio);
    return offset;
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
