#include "core/render/RenderWithHost.h"

#include "core/host/IHostAdapter.h"
#include "core/image/ImageBlock.h"
#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"
#include "core/parameters/ParameterMap.h"
#include "core/parameters/PreferenceKeys.h"
#include "core/render/FinalRenderRun.h"
#include "core/render/FinalRenderingAbort.h"
#include "core/render/FinalRenderingProgress.h"
#include "core/render/ProcessTask.h"
#include "core/render/ProgressRange.h"
#include "core/render/RenderStageTaskProgress.h"
#include "core/render/RenderableFilter.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>

namespace {

// Longest pass of event processing between two polls of the host's abort request.
constexpr int EventPassMilliseconds = 50;

std::atomic<unsigned> taskCountForTesting = 0;

// One final render of one sample type: the preparation, then the tile loop.
template <typename T>
class FinalRender
{
public:
    FinalRender(IHostAdapter& host, FinalRenderRun& run, RenderPipeline<T>& pipeline)
        : host(host)
        , run(run)
        , pipeline(pipeline)
    {
    }

    QMResult Render();

private:
    using TaskList = typename RenderStage<T>::TaskList;

    QMResult Prepare();
    QMResult RenderTile(int index, const PixelRect& tile);
    QMResult RenderStageOnTile(RenderStage<T>& stage, const PixelRect& tile, ProgressRange& range);
    QMResult RunTasks(const TaskList& tasks, ProgressRange& range);
    std::vector<double> StageWeights() const;
    PixelRect RequiredSourceRect(const RenderStage<T>& stage, const PixelRect& tile) const;
    QMResult TakeSource(const PixelRect& required, std::shared_ptr<Image<T>>& source);
    QMResult FetchSource(const PixelRect& required, std::shared_ptr<Image<T>>& source);
    void FetchNextTileSource();

    // A source fetched before its tile, with the host's answer.
    struct SourceAhead
    {
        PixelRect rect;
        std::shared_ptr<Image<T>> image;
        QMResult result;
    };

    IHostAdapter& host;
    FinalRenderRun& run;
    RenderPipeline<T>& pipeline;
    std::shared_ptr<RenderableFilter> filter;
    PixelLayout layout;
    PixelRect selection;
    PixelRect filterArea;
    ParameterMap parameters;
    std::vector<PixelRect> tiles;
    std::unique_ptr<FinalRenderingProgress> progress;
    std::unique_ptr<FinalRenderingAbort> abort;
    std::shared_ptr<SingleChannelImage<T>> mask;
    // The tiles' images reuse these blocks, which must outlive the images below. Sources take the
    // two source blocks in turn, as the next tile's source is fetched while the current one is used.
    ImageBlock<T> destinationBlock;
    ImageBlock<T> sourceBlocks[2];
    int nextSourceBlock = 0;
    RenderContext<T> context;
    std::shared_ptr<Image<T>> destination;
    std::optional<SourceAhead> ahead;
};

template <typename T>
QMResult FinalRender<T>::Render()
{
    const QMResult prepared = Prepare();
    if (prepared != QMResult::Done)
        return prepared;
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        const QMResult rendered = RenderTile(i, tiles[i]);
        if (rendered != QMResult::Done)
            return rendered;
    }
    filter->StoreLastRenderParameters(parameters);
    return QMResult::Done;
}

template <typename T>
QMResult FinalRender<T>::Prepare()
{
    filter = run.GetRenderableFilter();
    host.GetPixelLayout(layout);
    host.GetSelectionBounds(selection);
    host.GetFilterBounds(filterArea);
    parameters = run.GetCurrentParameters();
    PixelRect area = filterArea;
    filter->GetSourceRect(filterArea, parameters, &area);
    area.Intersect(selection);
    tiles = pipeline.GetTiles(area, ReadFavorSpeedFactor());
    progress = std::make_unique<FinalRenderingProgress>(static_cast<int>(tiles.size()));
    abort = std::make_unique<FinalRenderingAbort>();

    if (host.HasSelectionMask()) {
        mask = std::make_shared<SingleChannelImage<T>>(filterArea);
        const QMResult masked = host.GetSelectionMask(mask->Bounds(), &mask->buffer);
        if (masked != QMResult::Done)
            return masked;
    }

    context.selectionBounds = selection;
    context.filterBounds = filterArea;
    context.selectionBoundsAtRenderScale = selection;
    context.filterBoundsAtRenderScale = filterArea;
    context.maskAtRenderScale = mask.get();
    context.maskAtImageScale = mask.get();
    context.parameters = &parameters;
    context.abortTester = abort.get();
    context.scale = 1.0;
    context.hostFlag = host.GetRenderContextFlag();
    context.preview = false;
    context.tileCount = static_cast<int>(tiles.size());
    host.GetImageBounds(context.imageBounds);
    context.imageIndex = host.GetImageIndex();
    context.hostAppliesIntensity = host.HostAppliesIntensity();
    return QMResult::Done;
}

template <typename T>
std::vector<double> FinalRender<T>::StageWeights() const
{
    std::vector<double> weights;
    for (const auto& stage : pipeline.Stages())
        weights.push_back(stage->GetWeight(context));
    return weights;
}

template <typename T>
QMResult FinalRender<T>::RenderTile(int index, const PixelRect& tile)
{
    context.tileIndex = index;
    destination = destinationBlock.ImageOver(layout, tile);

    const std::vector<double> weights = StageWeights();
    double total = 0.0;
    for (double weight : weights)
        total += weight;
    double start = 0.0;
    for (size_t s = 0; s < weights.size(); ++s) {
        const double end = total > 0.0 ? start + weights[s] / total : start;
        ProgressRange range(progress.get(), start, end);
        start = end;
        const QMResult staged = RenderStageOnTile(*pipeline.Stages()[s], tile, range);
        if (staged != QMResult::Done)
            return staged;
    }

    // A cancel that came while the tasks were too quick for a poll still stops the render here.
    if (host.IsAbortRequested()) {
        SetFinalRenderingAborted();
        return QMResult::Cancelled;
    }
    const QMResult written = host.PutResultPixels(&destination->buffer);
    if (written != QMResult::Done)
        return written;
    progress->SetTileIndex(index + 1);
    context.destinationTile.reset();
    destination.reset();
    return QMResult::Done;
}

template <typename T>
QMResult FinalRender<T>::RenderStageOnTile(RenderStage<T>& stage, const PixelRect& tile, ProgressRange& range)
{
    const PixelRect required = RequiredSourceRect(stage, tile);
    if (!required.IsEmpty()) {
        std::shared_ptr<Image<T>> source;
        const QMResult read = TakeSource(required, source);
        if (read != QMResult::Done)
            return read;
        context.sourceTile = source;
        CopyImageRect(*destination, *source, source->Bounds());
    }
    context.destinationTile = destination;

    const unsigned taskCount = taskCountForTesting > 0
                                   ? taskCountForTesting.load()
                                   : static_cast<unsigned>(std::max(1, QThread::idealThreadCount()));
    const TaskList tasks = stage.CreateTasks(taskCount, context);
    for (const auto& task : tasks)
        task->SetProgressSink(std::make_shared<RenderStageTaskProgress>());
    const QMResult result = RunTasks(tasks, range);
    context.sourceTile.reset();
    return result;
}

template <typename T>
PixelRect FinalRender<T>::RequiredSourceRect(const RenderStage<T>& stage, const PixelRect& tile) const
{
    PixelRect required;
    stage.GetRequiredSourceRect(tile, filterArea, context, selection.Width(), selection.Height(), required);
    required.Intersect(PixelRect(0, 0, selection.Width(), selection.Height()));
    return required;
}

// The source over required: the one fetched ahead when it covers the same area, with the host's
// answer to that fetch, else a new fetch.
template <typename T>
QMResult FinalRender<T>::TakeSource(const PixelRect& required, std::shared_ptr<Image<T>>& source)
{
    if (ahead && ahead->rect == required) {
        source = std::move(ahead->image);
        const QMResult result = ahead->result;
        ahead.reset();
        return result;
    }
    ahead.reset();
    return FetchSource(required, source);
}

template <typename T>
QMResult FinalRender<T>::FetchSource(const PixelRect& required, std::shared_ptr<Image<T>>& source)
{
    source = sourceBlocks[nextSourceBlock].ImageOver(layout, required);
    nextSourceBlock = 1 - nextSourceBlock;
    return host.GetSourcePixels(&source->buffer);
}

// Fetches the source of the next tile of a single-stage pipeline while the tasks of the current
// tile run, on this (the driver's) thread. The host serves source pixels from an image that the
// write-back never touches, so the pixels are those a later fetch would give; a failure is kept
// and reported when the next tile takes its source (a failure to find the area is left to that
// moment too). Raises nothing: the tasks are running.
template <typename T>
void FinalRender<T>::FetchNextTileSource()
{
    const size_t next = static_cast<size_t>(context.tileIndex) + 1;
    if (pipeline.Stages().size() != 1 || next >= tiles.size())
        return;
    try {
        const PixelRect required = RequiredSourceRect(*pipeline.Stages().front(), tiles[next]);
        if (required.IsEmpty())
            return;
        ahead = SourceAhead {required, nullptr, QMResult::Done};
        ahead->result = FetchSource(required, ahead->image);
    } catch (const std::bad_alloc&) {
        if (ahead)
            ahead->result = QMResult::OutOfMemory;
    } catch (...) {
        if (ahead)
            ahead->result = QMResult::Failed;
    }
}

// The slowest task's progress, 1 when no task reports any.
template <typename Tasks>
double SlowestTaskProgress(const Tasks& tasks)
{
    double slowest = 1.0;
    for (const auto& task : tasks) {
        const auto sink = task->GetProgressSink();
        if (const auto* taskProgress = dynamic_cast<const RenderStageTaskProgress*>(sink.get()))
            slowest = std::min(slowest, taskProgress->Value());
    }
    return slowest;
}

template <typename T>
QMResult FinalRender<T>::RunTasks(const TaskList& tasks, ProgressRange& range)
{
    QFuture<QMResult> future =
        QtConcurrent::mappedReduced(QThreadPool::globalInstance(), tasks, ProcessTask<T>(), ReduceRenderResult,
                                    QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);
    FetchNextTileSource();

    // Each pass processes the GUI's events until the tasks end or the pass is over, then polls.
    QFutureWatcher<QMResult> watcher;
    QEventLoop loop;
    QTimer pass;
    pass.setSingleShot(true);
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&pass, &QTimer::timeout, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    while (!future.isFinished()) {
        pass.start(EventPassMilliseconds);
        loop.exec(QEventLoop::AllEvents);
        if (host.IsAbortRequested())
            SetFinalRenderingAborted();
        range.Update(SlowestTaskProgress(tasks));
        host.ReportProgress(progress->Fraction());
    }
    return future.result();
}

std::atomic<bool> renderRunning = false;

// Marks a final render as running for its lifetime.
class RunningRender
{
public:
    RunningRender() { renderRunning = true; }
    ~RunningRender() { renderRunning = false; }
};

} // namespace

template <typename T>
QMResult RenderPipelineWithHost(IHostAdapter& host, FinalRenderRun& run, RenderPipeline<T>& pipeline)
{
    try {
        return FinalRender<T>(host, run, pipeline).Render();
    } catch (const std::bad_alloc&) {
        return QMResult::OutOfMemory;
    } catch (...) {
        return QMResult::Failed;
    }
}

void SetRenderTaskCountForTesting(unsigned count)
{
    taskCountForTesting = count;
}

QMResult RenderWithHost(IHostAdapter& host, FinalRenderRun& run)
{
    // A render started from the events processed while another one waits would clear its abort flag.
    if (renderRunning)
        return QMResult::Failed;
    RunningRender running;
    try {
        const int bytesPerChannel = host.GetBytesPerChannel();
        if (bytesPerChannel != 1 && bytesPerChannel != 2)
            return QMResult::Failed;
        const std::shared_ptr<RenderableFilter> filter = run.GetRenderableFilter();
        if (bytesPerChannel == 1)
            return RenderPipelineWithHost(host, run, filter->GetPipeline8Bit());
        return RenderPipelineWithHost(host, run, filter->GetPipeline16Bit());
    } catch (const std::bad_alloc&) {
        return QMResult::OutOfMemory;
    } catch (...) {
        return QMResult::Failed;
    }
}

template QMResult RenderPipelineWithHost(IHostAdapter&, FinalRenderRun&, RenderPipeline<unsigned char>&);
template QMResult RenderPipelineWithHost(IHostAdapter&, FinalRenderRun&, RenderPipeline<unsigned short>&);
