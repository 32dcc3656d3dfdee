#pragma once

#include "core/image/Image.h"
#include "core/image/ImageBlockPool.h"
#include "core/image/SingleChannelImage.h"
#include "core/parameters/ParameterMap.h"
#include "core/render/RenderContext.h"
#include "core/render/RenderPipeline.h"
#include "core/render/RenderStage.h"
#include "core/support/PixelRect.h"
#include "core/support/PoolRun.h"
#include "core/support/QMResult.h"
#include "preview/PreviewErrorException.h"
#include "preview/PreviewRenderAbortTester.h"

#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QSize>

#include <memory>
#include <vector>

class GeneralFilter;
class IHostAdapter;

// Renders the visible part of the image for the preview at one resolution: fetches its source
// pixels from the host into an unfiltered pixmap, runs the current filter's 8-bit pipeline over them
// stage by stage on the global thread pool and turns the result into a second pixmap. Factor 3.0
// renders at a third of the displayed size; factor 1.0 at the displayed size, or at the image's own
// resolution above zoom 1.0. Everything but the tasks runs on the GUI thread.
//
// Display pixels are device pixels. A factor above 1 counts logical pixels: on a screen of device
// pixel ratio r factor 3.0 renders at a third of the displayed size divided by r, as many pixels as
// at ratio 1, so that the first pass stays as quick.
//
// Image coordinates are pixels of the image at 100 %; display coordinates pixels of the whole image
// scaled by the zoom; render space the whole image scaled to the render region.
class PreviewTile : public QObject
{
    Q_OBJECT

public:
    using ImagePointer = std::shared_ptr<Image<unsigned char>>;

    // A tile of the current run.
    explicit PreviewTile(double factor);
    PreviewTile(GeneralFilter& run, double factor);
    ~PreviewTile() override;

    // The factor in device pixels at the device pixel ratio.
    double DeviceFactor(double ratio) const;

    // New geometry: visible in image coordinates, requested in display coordinates, the display
    // size of the whole image, the zoom and the device pixel ratio the pixmaps carry (display
    // pixels are device pixels). Makes source and result stale and cancels a pass.
    void SetRegion(const QRectF& visible, const QRectF& requested, QSize scaledSize, double zoom, double ratio = 1.0);
    // The unfiltered pixmap, fetched from the host when stale; null while the re-entry counter is in
    // use or when nothing of the image is requested. Throws std::bad_alloc, RenderAbortException or
    // RenderException when the fetch fails (the source then stays stale).
    QPixmap* GetOriginalPixmap();
    // The result pixmap, null while the result is stale.
    QPixmap* GetResultPixmap();
    // Starts a pass; false when a run was still active (it is cancelled instead).
    bool Start();
    // True when no run was active; else cancels it without waiting and returns false.
    bool Abort();
    // True until a pass has ended and the end of its last stage's run has been delivered.
    bool IsRunning() const;
    // Share of the pass done, 0 to 1.
    double GetProgress() const;

    bool IsSourceStale() const { return sourceStale; }
    bool IsResultStale() const { return resultStale; }
    void SetResultStale() { resultStale = true; }

    // Geometry as the last SetRegion and fetch left it.
    const PixelRect& RenderRegion() const { return renderRegion; }
    const PixelRect& DisplayRegion() const { return displayRegion; }
    const PixelRect& RenderRect() const { return renderRect; }
    const QRectF& RequestedRect() const { return requestedRect; }
    // Render-space image of the last finished pass.
    const ImagePointer& ResultImage() const { return resultImage; }

signals:
    void processDone();
    void renderingError(PreviewErrorException error);
    void forcePipelineRerun();

public slots:
    void advanceStage();

private:
    using StageList = RenderPipeline<unsigned char>::StageList;
    using TaskList = RenderStage<unsigned char>::TaskList;

    int RoundingFactor() const;
    void FetchSource(IHostAdapter& host);
    void PrepareSelectionMasks(IHostAdapter& host, const PixelRect& selection, const PixelRect& filterBounds,
                               const PixelRect& scaledFilterRect);
    // Fetches the stage's source, makes its destination and starts its tasks; false when the
    // re-entry counter kept the fetch from happening.
    bool StartStage();
    void EndPass();
    // Sets the aborted flag and cancels the stage's run.
    void CancelStageRun();
    void CancelRun();
    void MakePixmap(const Image<unsigned char>& image, QPixmap& target, const QRectF& pixmapRect);

    ImagePointer resultImage;
    QPixmap resultPixmap;
    QPixmap unfilteredPixmap;
    GeneralFilter& run;
    const double factor;
    PixelRect renderRegion;
    PixelRect displayRegion;
    ImagePointer displayImage;
    PreviewRenderAbortTester abortTester;
    bool cancelled = false;   // the pass was cancelled: it ends without result or signal
    QMResult lastStageResult; // of the pass's last stage run that ended
    TaskList tasks;
    StageList::const_iterator stagePosition;
    StageList stages;
    // The tasks' float images, reused from pass to pass.
    ImageBlockPool<float> workingBlocks;
    RenderContext<unsigned char> context;
    ParameterMap parameters;
    ImagePointer stageSource;
    std::shared_ptr<SingleChannelImage<unsigned char>> selectionMask;
    std::shared_ptr<SingleChannelImage<unsigned char>> scaledSelectionMask;
    double totalWeight = 0.0;
    double finishedWeight = 0.0;
    double stageWeight = 0.0;
    QRectF pixmapRect;
    QRectF visibleRect;
    QRectF requestedRect;
    QSize scaledSize;
    double zoom = 0.0;
    double deviceRatio = 1.0;
    bool sourceStale = true;
    bool resultStale = true;
    bool running = false;
    bool errorReported = false;
    ImagePointer source;
    ImagePointer monitorImage;
    PixelRect renderRect;
    int generation = 1;
    int generationAtStageFetch = 0;
    // The tasks of the current stage; last, so that the tasks that began end before the rest goes.
    PoolRun stageRun {ReduceRenderResult, QMResult::Done};
};
