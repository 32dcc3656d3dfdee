/*
 * Drives one preview pass on the GUI thread. SetRegion stores the geometry and marks both pixmaps
 * stale, and GetOriginalPixmap fetches the source and builds the unfiltered pixmap. Start prepares
 * the render context and calls advanceStage, which starts one stage's tasks; the stage run's
 * Finished signal calls it again until the stages run out. EndPass then lays the last destination
 * tile over the source to make the result pixmap. A generation counter, bumped by each SetRegion
 * and each fetch and recorded when a stage reads pixels, keeps a pass whose pixels were replaced
 * from publishing.
 */
#include "preview/PreviewTile.h"

#include "core/host/IHostAdapter.h"
#include "core/image/ImageRectOperations.h"
#include "core/render/FillHostFields.h"
#include "core/render/RenderException.h"
#include "core/render/RenderStageTaskProgress.h"
#include "core/support/ProcessorCount.h"
#include "filter/GeneralFilter.h"
#include "preview/PreviewImages.h"
#include "preview/PreviewReentryGuard.h"
#include "preview/ProcessTask.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

PixelRect SelectionBounds(IHostAdapter& host)
{
    PixelRect bounds;
    host.GetSelectionBounds(bounds);
    return bounds;
}

int RoundHalfUp(double value)
{
    // Halves round up: 2.5 gives 3, and -2.5 gives -2 because floor is taken.
    return static_cast<int>(std::floor(value + 0.5));
}

// Each side at least 1.
PixelRect RegionOf(int width, int height)
{
    return PixelRect(0, 0, std::max(width, 1), std::max(height, 1));
}

// The same pixels with a gray sample written into all three colour samples.
std::shared_ptr<Image<unsigned char>> GrayToRgb(const Image<unsigned char>& gray)
{
    const PixelLayout layout = PixelLayout::Make(0, 3, gray.hasAlpha, 1, 1);
    // The copy has the gray image's bounds, so Address(x, y) takes the same coordinates in both
    // images.
    auto rgb = std::make_shared<Image<unsigned char>>(layout, gray.Bounds());
    const int alpha = gray.Layout().AlphaIndex();
    const int graySample = gray.Layout().ColorStart();
    for (int y = gray.Bounds().top; y < gray.Bounds().bottom; ++y) {
        for (int x = gray.Bounds().left; x < gray.Bounds().right; ++x) {
            const unsigned char* in = gray.Address(x, y);
            unsigned char* out = rgb->Address(x, y);
            out[0] = out[1] = out[2] = in[graySample];
            if (gray.hasAlpha)
                out[3] = in[alpha];
        }
    }
    return rgb;
}

// A pixmap of the image's pixels, shown one image pixel per device pixel at the given ratio.
QPixmap DevicePixmap(const QImage& image, double ratio)
{
    // fromImage gives the pixmap its own pixels, so a QImage wrapping a temporary buffer may be
    // freed after this returns.
    QPixmap pixmap = QPixmap::fromImage(image);
    // At ratio 2 a pixmap 400 pixels wide paints 200 logical pixels wide.
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

PreviewTile::PreviewTile(double factor)
    : PreviewTile(RequireCurrentGeneralFilter(), factor)
{
}

PreviewTile::PreviewTile(GeneralFilter& run, double factor)
    : run(run)
    , factor(factor)
{
    // Starting at the end means an advanceStage before the first Start goes straight to EndPass.
    stagePosition = stages.cend();
    // This connection moves a pass forward: each stage run's end re-enters advanceStage, which
    // starts the next stage.
    connect(&stageRun, &PoolRun::Finished, this, &PreviewTile::advanceStage);
}

PreviewTile::~PreviewTile()
{
    // The owner stops and waits first; this only keeps tasks from outliving the context.
    abortTester.SetAborted(1);
    stageRun.Cancel();
    stageRun.WaitForStarted();
}

double PreviewTile::DeviceFactor(double ratio) const
{
    // Factor 3.0 at ratio 2 gives 6 device pixels. Factor 1.0 stays 1 at any ratio.
    return factor > 1.0 ? factor * ratio : factor;
}

int PreviewTile::RoundingFactor() const
{
    // This is the same rule as GetScaledImageSize: from zoom 2 on, sizes are not rounded to the
    // factor.
    return zoom >= 2.0 ? 1 : static_cast<int>(DeviceFactor(deviceRatio));
}

void PreviewTile::SetRegion(const QRectF& visible, const QRectF& requested, QSize size, double newZoom, double ratio)
{
    visibleRect = visible;
    requestedRect = requested;
    scaledSize = size;
    zoom = newZoom;
    deviceRatio = ratio;
    // Any pass whose stage already read pixels now drops its result in EndPass.
    ++generation;

    const PixelRect selection = SelectionBounds(*run.GetHostAdapter());
    const int f = static_cast<int>(DeviceFactor(ratio));
    // At zoom 2 or more, or above zoom 1 with factor 1, the render region is the selection at
    // image resolution. Otherwise it is the display size over the truncated factor, so 600 by 400
    // at factor 3 gives 200 by 133.
    if (zoom >= 2.0 || (f == 1 && zoom > 1.0))
        renderRegion = PixelRect(0, 0, selection.Width(), selection.Height());
    else
        renderRegion = RegionOf(size.width() / f, size.height() / f);
    displayRegion = RegionOf(size.width(), size.height());
    sourceStale = true;
    resultStale = true;
    // The pass is cancelled without waiting; it ends silently when the stage run's Finished
    // arrives.
    if (stageRun.IsRunning())
        CancelStageRun();
}

QPixmap* PreviewTile::GetOriginalPixmap()
{
    if (!sourceStale)
        return unfilteredPixmap.isNull() ? nullptr : &unfilteredPixmap;
    PreviewReentryGuard guard;
    // The source stays stale, so the next call tries the fetch again.
    if (!guard.Taken())
        return nullptr;
    FetchSource(*run.GetHostAdapter());
    // This is reached only when the fetch did not throw, so a failed fetch is retried later.
    sourceStale = false;
    return unfilteredPixmap.isNull() ? nullptr : &unfilteredPixmap;
}

void PreviewTile::FetchSource(IHostAdapter& host)
{
    const int f = RoundingFactor();
    // The first request, in display coordinates, is kept for MakePixmap before requestedRect may
    // be replaced below.
    pixmapRect = requestedRect;
    const PixelRect selection = SelectionBounds(host);
    if (displayRegion.Width() >= f * selection.Width() || displayRegion.Height() >= f * selection.Height())
        requestedRect = visibleRect;

    const double x = requestedRect.x();
    const double y = requestedRect.y();
    // Display coordinates are divided by f and rounded half up, with one extra pixel right and
    // below for partly covered pixels. For example, x 10 and width 300 at f 3 give left 3 and
    // right 104.
    renderRect = PixelRect(RoundHalfUp(x / f), RoundHalfUp(y / f), RoundHalfUp((x + requestedRect.width()) / f) + 1,
                           RoundHalfUp((y + requestedRect.height()) / f) + 1);
    renderRect.Intersect(renderRegion);
    if (renderRect.IsEmpty()) {
        // Nothing of the image is requested: nothing to fetch or show.
        source.reset();
        unfilteredPixmap = QPixmap();
        return;
    }

    PixelLayout layout;
    host.GetPixelLayout(layout);
    // An image of the same size keeps its buffer; the host fetch below overwrites its pixels.
    if (source)
        EnsureImage(source, layout, renderRect);
    else
        source = std::make_shared<Image<unsigned char>>(layout, renderRect);
    ++generation;
    // A failed fetch throws here, before the unfiltered pixmap is rebuilt, so the old pixmap
    // stays.
    ThrowOnResult(host.GetPreviewSourcePixels(source.get(), renderRegion.Width(), renderRegion.Height(), 1));
    MakePixmap(*source, unfilteredPixmap, pixmapRect);
}

QPixmap* PreviewTile::GetResultPixmap()
{
    return resultStale || resultPixmap.isNull() ? nullptr : &resultPixmap;
}

bool PreviewTile::Start()
{
    IHostAdapter& host = *run.GetHostAdapter();
    const PixelRect selection = SelectionBounds(host);
    // Image pixels per render pixel, at least 1: a selection 3000 wide over a region 200 wide
    // gives 15.
    const double scaleX = std::max(1.0, double(selection.Width()) / renderRegion.Width());
    const double scaleY = std::max(1.0, double(selection.Height()) / renderRegion.Height());
    // A live run is cancelled instead of restarted, so the caller must call Start again once it
    // has ended.
    if (stageRun.IsRunning()) {
        CancelStageRun();
        return false;
    }
    PixelRect filterBounds;
    host.GetFilterBounds(filterBounds);
    parameters = run.GetParameterMap();
    abortTester.SetAborted(0);
    cancelled = false;
    lastStageResult = QMResult::Done;

    // Filter bounds in render space: each edge is divided by its axis's scale and rounded half up.
    const PixelRect scaledFilterRect(RoundHalfUp(filterBounds.left / scaleX), RoundHalfUp(filterBounds.top / scaleY),
                                     RoundHalfUp(filterBounds.right / scaleX),
                                     RoundHalfUp(filterBounds.bottom / scaleY));
    PrepareSelectionMasks(host, selection, filterBounds, scaledFilterRect);

    FillHostFields(context, host);
    context.preview = true;
    context.selectionBounds = selection;
    context.filterBounds = filterBounds;
    context.scale = std::max(scaleX, scaleY);
    context.tileIndex = 0;
    context.tileCount = 1;
    context.selectionBoundsAtRenderScale = renderRegion;
    context.filterBoundsAtRenderScale = scaledFilterRect;
    context.maskAtRenderScale = scaledSelectionMask.get();
    context.maskAtImageScale = selectionMask.get();
    context.parameters = &parameters;
    context.abortTester = &abortTester;
    context.workingBlocks = &workingBlocks;

    stages = run.GetFilter()->GetPipeline8Bit().Stages();
    totalWeight = 0.0;
    for (const auto& stage : stages)
        totalWeight += stage->GetWeight(context);
    finishedWeight = 0.0;
    stageWeight = 0.0;
    stagePosition = stages.cbegin();
    running = true;
    errorReported = false;
    // Called directly, so sender() is not the stage run and lastStageResult keeps the Done set
    // above.
    advanceStage();
    return true;
}

void PreviewTile::PrepareSelectionMasks(IHostAdapter& host, const PixelRect& selection, const PixelRect& filterBounds,
                                        const PixelRect& scaledFilterRect)
{
    if (!host.HasSelectionMask()) {
        selectionMask.reset();
        scaledSelectionMask.reset();
        return;
    }
    // The image-scale mask is fetched once and kept across passes while the host has a mask.
    if (!selectionMask) {
        auto mask = std::make_shared<SingleChannelImage<unsigned char>>(filterBounds);
        ThrowOnResult(host.GetSelectionMask(mask->Bounds(), &mask->buffer));
        selectionMask = mask;
    }
    // Rebuilt only when the render-scale size changes, by mapping the selection's space onto the
    // render region.
    if (!scaledSelectionMask || scaledSelectionMask->Bounds().Width() != scaledFilterRect.Width() ||
        scaledSelectionMask->Bounds().Height() != scaledFilterRect.Height()) {
        auto scaled = std::make_shared<SingleChannelImage<unsigned char>>(scaledFilterRect);
        ResampleImage(*scaled, *selectionMask, selection, renderRegion, 1);
        scaledSelectionMask = scaled;
    }
}

void PreviewTile::advanceStage()
{
    // Only an ended stage run records its result, overwriting the one before it.
    if (sender() == &stageRun)
        lastStageResult = stageRun.Result();
    // Allocation and render failures while starting a stage cancel the pass and are reported; any
    // other exception only cancels.
    try {
        if (stagePosition == stages.cend() || cancelled) {
            EndPass();
            return;
        }
        if (!source) {
            CancelRun();
            // A render rectangle without pixels has nothing to show: no rerun is asked for.
            if (!renderRect.IsEmpty() || sourceStale)
                emit forcePipelineRerun();
            return;
        }
        if (!StartStage()) {
            // The stage found its source fetch blocked: it must not render uninitialised pixels.
            CancelRun();
            emit forcePipelineRerun();
        }
    } catch (const std::bad_alloc&) {
        CancelRun();
        emit renderingError(PreviewErrorException(QMResult::OutOfMemory));
    } catch (const RenderException&) {
        CancelRun();
        emit renderingError(PreviewErrorException(QMResult::Failed));
    } catch (...) {
        CancelRun();
    }
}

bool PreviewTile::StartStage()
{
    RenderStage<unsigned char>& stage = **stagePosition;
    const PixelLayout layout = source->Layout();
    const int width = renderRegion.Width();
    const int height = renderRegion.Height();

    PixelRect required;
    // The stage names the source pixels it needs; only the part inside the fetched source can be
    // supplied.
    stage.GetRequiredSourceRect(source->Bounds(), context.filterBoundsAtRenderScale, context, width, height, required);
    required.Intersect(source->Bounds());
    if (!required.IsEmpty()) {
        EnsureImage(stageSource, layout, required);
        // Exactly the fetched source is copied. Any other rectangle is fetched from the host at
        // the render region's size, under the re-entry guard.
        if (required == source->Bounds()) {
            CopyImageRect(*stageSource, *source, required);
        } else {
            PreviewReentryGuard guard;
            if (!guard.Taken())
                return false;
            ThrowOnResult(run.GetHostAdapter()->GetScaledSourcePixels(&stageSource->buffer, width, height, 1));
        }
        context.sourceTile = stageSource;
        // Records which source this stage read, for EndPass to compare; it is left as it was when
        // the stage needs no pixels.
        generationAtStageFetch = generation;
    }

    PixelRect destination;
    run.GetFilter()->GetSourceRect(context.filterBoundsAtRenderScale, parameters, &destination);
    destination.Intersect(source->Bounds());
    EnsureImage(context.destinationTile, layout, destination);

    // One task per processor is asked for; the stage decides how many it creates.
    const unsigned taskCount = static_cast<unsigned>(ProcessorCount());
    tasks = stage.CreateTasks(taskCount, context);
    for (const auto& task : tasks)
        task->SetProgressSink(std::make_shared<RenderStageTaskProgress>());
    std::vector<PoolRun::Piece> pieces;
    for (const auto& task : tasks)
        pieces.emplace_back([task] { return PreviewRender::ProcessTask()(task); });
    stageRun.Start(std::move(pieces));

    // The previous stage's weight joins the finished share and this stage's weight waits until it
    // ends; on the first stage 0 is added.
    finishedWeight += stageWeight;
    stageWeight = stage.GetWeight(context);
    // The position moves on only after the run started, so the next Finished starts the following
    // stage.
    ++stagePosition;
    return true;
}

void PreviewTile::EndPass()
{
    running = false;
    if (cancelled)
        return;
    // A failure of the last ended run is reported once per pass and leaves the old result pixmap
    // in place.
    if (lastStageResult == QMResult::Failed || lastStageResult == QMResult::OutOfMemory) {
        if (!errorReported) {
            errorReported = true;
            emit renderingError(PreviewErrorException(lastStageResult));
        }
        return;
    }
    // The source or geometry changed after the stage read its pixels, so the result would not
    // match and nothing is published.
    if (generation != generationAtStageFetch)
        return;

    EnsureImage(resultImage, source->Layout(), source->Bounds());
    const auto& destination = context.destinationTile;
    // A destination covering the whole source is copied as is. Otherwise the source is copied
    // first and the destination laid over it, so pixels outside the filtered rectangle show
    // unfiltered.
    if (destination && destination->Bounds() == source->Bounds()) {
        CopyImageRect(*resultImage, *destination, destination->Bounds());
    } else {
        CopyImageRect(*resultImage, *source, source->Bounds());
        if (destination)
            CopyImageRect(*resultImage, *destination, destination->Bounds());
    }
    // Built at the same display rectangle as the unfiltered pixmap.
    MakePixmap(*resultImage, resultPixmap, pixmapRect);
    resultStale = false;
    emit processDone();
}

void PreviewTile::CancelStageRun()
{
    // Unlike CancelRun, this raises the abort flag so running tasks stop at their next test.
    abortTester.SetAborted(1);
    cancelled = true;
    stageRun.Cancel();
}

void PreviewTile::CancelRun()
{
    cancelled = true;
    stageRun.Cancel();
    // With a run still going, running stays true until its Finished reaches advanceStage and
    // EndPass.
    if (!stageRun.IsRunning())
        running = false;
}

bool PreviewTile::Abort()
{
    if (!stageRun.IsRunning())
        return true;
    CancelStageRun();
    return false;
}

bool PreviewTile::IsRunning() const
{
    // running covers the gaps between stages, and stageRun covers the tasks themselves.
    return running || stageRun.IsRunning();
}

double PreviewTile::GetProgress() const
{
    // The slowest task's share (1 with no tasks) is added to the weight of the stages already
    // finished and divided by the pass's total weight.
    double m = 1.0;
    for (const auto& task : tasks) {
        const auto sink = task->GetProgressSink();
        if (const auto* progress = dynamic_cast<const RenderStageTaskProgress*>(sink.get()))
            m = std::min(m, progress->Value());
    }
    return (m + finishedWeight) / totalWeight;
}

void PreviewTile::MakePixmap(const Image<unsigned char>& image, QPixmap& target, const QRectF& rect)
{
    std::shared_ptr<Image<unsigned char>> converted;
    // Gray is copied into RGB samples before display.
    if (image.layoutCode == 4)
        converted = GrayToRgb(image);
    else if (image.layoutCode != 0) {
        // Only RGB and gray are shown.
        target = QPixmap();
        return;
    }
    const Image<unsigned char>& working = converted ? *converted : image;

    // The rectangle is truncated to whole pixels and clipped to the display region; an empty one
    // releases displayImage.
    PixelRect displayRect(static_cast<int>(rect.left()), static_cast<int>(rect.top()),
                          static_cast<int>(rect.left() + rect.width()), static_cast<int>(rect.top() + rect.height()));
    displayRect.Intersect(displayRegion);
    EnsureImage(displayImage, working.Layout(), displayRect);
    if (!displayImage) {
        target = QPixmap();
        return;
    }

    IHostAdapter& host = *run.GetHostAdapter();
    PixelLayout hostLayout;
    host.GetPixelLayout(hostLayout);
    // With alpha, the image is resampled to display size first and then converted into four bytes
    // per pixel for an ARGB32 image.
    if (hostLayout.hasAlpha) {
        ResampleImage(*displayImage, working, renderRegion, displayRegion, 5);
        std::vector<unsigned char> buffer(size_t(4) * displayRect.Width() * displayRect.Height());
        host.ConvertToMonitorColors(*displayImage, buffer.data());
        const QImage view(buffer.data(), displayRect.Width(), displayRect.Height(), displayImage->buffer.rowBytes,
                          QImage::Format_ARGB32);
        target = DevicePixmap(view, deviceRatio);
        return;
    }
    // Without alpha, a render-space copy is converted with no output buffer and then resampled, so
    // the image passed in is never handed to the conversion.
    EnsureImage(monitorImage, working.Layout(), working.Bounds());
    CopyImageRect(*monitorImage, working, working.Bounds());
    host.ConvertToMonitorColors(*monitorImage, nullptr);
    ResampleImage(*displayImage, *monitorImage, renderRegion, displayRegion, 5);
    // The QImage wraps displayImage's buffer directly with its row stride, at three bytes per
    // pixel.
    const QImage view(static_cast<const uchar*>(displayImage->buffer.data), displayRect.Width(), displayRect.Height(),
                      displayImage->buffer.rowBytes, QImage::Format_RGB888);
    target = DevicePixmap(view, deviceRatio);
}
