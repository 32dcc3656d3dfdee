#include "core/render/RenderWithHost.h"

#include "core/host/IHostAdapter.h"
#include "core/image/ImageBlock.h"
#include "core/image/ImageBlockPool.h"
#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"
#include "core/parameters/ParameterMap.h"
#include "core/parameters/PreferenceKeys.h"
#include "core/render/FillHostFields.h"
#include "core/render/FinalRenderRun.h"
#include "core/render/FinalRenderingAbort.h"
#include "core/render/FinalRenderingProgress.h"
#include "core/render/ProcessTask.h"
#include "core/render/ProgressRange.h"
#include "core/render/RenderStageTaskProgress.h"
#include "core/render/RenderableFilter.h"
#include "core/render/StageTaskJoin.h"
#include "core/support/ProcessorCount.h"
#include "core/support/RowBands.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <new>

namespace {

// Longest pass of event processing between two polls of the host's abort request.
constexpr int EventPassMilliseconds = 50;

std::atomic<unsigned> taskCountForTesting = 0;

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

// One final render of one sample type: the preparation, then the tile loop. A tile's first stage
// starts while the tile before it is still being rendered when the pipeline has a single stage:
// its source is fetched and its tasks queue behind those of the tile before, so no core waits
// for that tile's slowest task. Results are still written back tile by tile, in order.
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
    struct Tile;

    QMResult Prepare();
    void ReserveTileBlocks();
    std::unique_ptr<Tile> StartTile(int index);
    int DestinationBlockOf(size_t tileIndex) const;
    int TakeSourceBlock(int& next) const;
    QMResult StartStage(Tile& tile, size_t stage);
    QMResult FinishTile(Tile& tile);
    QMResult WaitForStage(Tile& tile, size_t stage);
    ProgressRange StageRange(size_t stage) const;
    PixelRect RequiredSourceRect(const RenderStage<T>& stage, const PixelRect& tile) const;

    IHostAdapter& host;
    FinalRenderRun& run;
    RenderPipeline<T>& pipeline;
    std::shared_ptr<RenderableFilter> filter;
    PixelLayout layout;
    PixelRect selection;
    PixelRect filterArea;
    ParameterMap parameters;
    std::vector<PixelRect> tiles;
    bool overlap = false;            // a tile's first stage starts while the tile before is under way
    std::vector<double> stageShares; // each stage's share of a tile's progress, summing to 1 or 0
    std::unique_ptr<FinalRenderingProgress> progress;
    std::unique_ptr<FinalRenderingAbort> abort;
    std::shared_ptr<SingleChannelImage<T>> mask;
    // The tiles' images reuse these blocks, which must outlive the tiles below. When two tiles can
    // be under way at once, each kind of image takes its two blocks in turn, else only the first.
    ImageBlock<T> destinationBlocks[2];
    ImageBlock<T> sourceBlocks[2];
    int nextSourceBlock = 0;
    // The tasks' float images, reused from tile to tile and given back when the render ends.
    ImageBlockPool<float> workingBlocks;
    RenderContext<T> context; // what every tile's context starts from
};

// A tile under way: its context, which its tasks point at, and the tasks of its current stage.
template <typename T>
struct FinalRender<T>::Tile
{
    PixelRect rect;
    RenderContext<T> context;
    TaskList tasks;
    QMResult started = QMResult::Done; // what starting the first stage gave
    // Last, so that it goes first: its destructor waits for the tasks, which read the context and
    // the images and must end before these go.
    std::unique_ptr<StageTaskJoin> join;
};

template <typename T>
QMResult FinalRender<T>::Render()
{
    const QMResult prepared = Prepare();
    if (prepared != QMResult::Done)
        return prepared;
    ReserveTileBlocks();
    const int count = static_cast<int>(tiles.size());
    std::unique_ptr<Tile> current;
    for (int i = 0; i < count; ++i) {
        if (!current)
            current = StartTile(i);
        std::unique_ptr<Tile> next;
        if (overlap && i + 1 < count)
            next = StartTile(i + 1);
        const QMResult finished = FinishTile(*current);
        if (finished != QMResult::Done)
            return finished;
        current = std::move(next);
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
    overlap = pipeline.Stages().size() == 1;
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
    context.preview = false;
    context.tileCount = static_cast<int>(tiles.size());
    context.workingBlocks = &workingBlocks;
    FillHostFields(context, host);

    double total = 0.0;
    for (const auto& stage : pipeline.Stages()) {
        stageShares.push_back(stage->GetWeight(context));
        total += stageShares.back();
    }
    for (double& share : stageShares)
        share = total > 0.0 ? share / total : 0.0;
    return QMResult::Done;
}

// Sizes each block for the largest tile or source it will hold before the first tile, so that
// their pages are first touched by all cores at once rather than one by one on this thread. The
// tiles and the stages' sources take their blocks as DestinationBlockOf and TakeSourceBlock say, so
// a block that only ever holds the smaller edge tiles stays at their size, and an unused one empty.
template <typename T>
void FinalRender<T>::ReserveTileBlocks()
{
    size_t destinationBytes[2] = {0, 0};
    size_t sourceBytes[2] = {0, 0};
    int sourceBlock = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        size_t& destination = destinationBytes[DestinationBlockOf(i)];
        destination = std::max(destination, Image<T>::BlockBytes(layout, tiles[i]));
        for (const auto& stage : pipeline.Stages()) {
            const PixelRect required = RequiredSourceRect(*stage, tiles[i]);
            if (required.IsEmpty())
                continue;
            size_t& source = sourceBytes[TakeSourceBlock(sourceBlock)];
            source = std::max(source, Image<T>::BlockBytes(layout, required));
        }
    }
    for (int b = 0; b < 2; ++b) {
        destinationBlocks[b].Reserve(destinationBytes[b]);
        sourceBlocks[b].Reserve(sourceBytes[b]);
    }
}

// Tile i renders into destination block i % 2 while two tiles can be under way, else into the first.
template <typename T>
int FinalRender<T>::DestinationBlockOf(size_t tileIndex) const
{
    return overlap ? static_cast<int>(tileIndex % 2) : 0;
}

// The block for the next stage source, next counting the sources taken: they take the two blocks
// in turn while two tiles can be under way, else the first (a stage's source is released before
// the next stage's is fetched).
template <typename T>
int FinalRender<T>::TakeSourceBlock(int& next) const
{
    const int block = next;
    next = overlap ? 1 - next : 0;
    return block;
}

// The tile with its first stage's tasks started. Raises nothing: a tile started ahead keeps what
// failed and reports it when its turn comes, after the tile before it is written.
template <typename T>
std::unique_ptr<typename FinalRender<T>::Tile> FinalRender<T>::StartTile(int index)
{
    auto tile = std::make_unique<Tile>();
    tile->rect = tiles[static_cast<size_t>(index)];
    tile->context = context;
    tile->context.tileIndex = index;
    try {
        tile->context.destinationTile =
            destinationBlocks[DestinationBlockOf(static_cast<size_t>(index))].ImageOver(layout, tile->rect);
        tile->started = StartStage(*tile, 0);
    } catch (const std::bad_alloc&) {
        tile->started = QMResult::OutOfMemory;
    } catch (...) {
        tile->started = QMResult::Failed;
    }
    return tile;
}

// Fetches the stage's source over the tile's destination and starts its tasks on the pool, each
// on its own so that they queue behind any tasks still running. The tile's tasks of the stage
// before have ended.
template <typename T>
QMResult FinalRender<T>::StartStage(Tile& tile, size_t stage)
{
    RenderStage<T>& renderStage = *pipeline.Stages()[stage];
    RenderContext<T>& tileContext = tile.context;
    const PixelRect required = RequiredSourceRect(renderStage, tile.rect);
    if (!required.IsEmpty()) {
        std::shared_ptr<Image<T>> source = sourceBlocks[TakeSourceBlock(nextSourceBlock)].ImageOver(layout, required);
        const QMResult read = host.GetSourcePixels(&source->buffer);
        if (read != QMResult::Done)
            return read;
        const PixelRect& bounds = source->Bounds();
        ForEachRowBand(bounds.top, bounds.bottom, source->buffer.rowBytes, [&](int top, int bottom) {
            CopyImageRect(*tileContext.destinationTile, *source, PixelRect(bounds.left, top, bounds.right, bottom));
        });
        tileContext.sourceTile = std::move(source);
    }

    const unsigned taskCount =
        taskCountForTesting > 0 ? taskCountForTesting.load() : static_cast<unsigned>(ProcessorCount());
    tile.tasks = renderStage.CreateTasks(taskCount, tileContext);
    for (const auto& task : tile.tasks)
        task->SetProgressSink(std::make_shared<RenderStageTaskProgress>());
    tile.join = std::make_unique<StageTaskJoin>(static_cast<int>(tile.tasks.size()));
    StageTaskJoin& join = *tile.join;
    size_t started = 0;
    try {
        for (; started < tile.tasks.size(); ++started) {
            // The task is released before its end is reported, so that the driver's thread,
            // which holds the tile's tasks, is the one to destroy it.
            join.Start([task = tile.tasks[started], &join]() mutable {
                const QMResult result = ProcessTask<T>()(std::move(task));
                join.TaskEnded(result);
            });
        }
    } catch (...) {
        for (; started < tile.tasks.size(); ++started)
            join.TaskEnded(QMResult::Failed);
        join.Abandon();
        throw;
    }
    return QMResult::Done;
}

template <typename T>
QMResult FinalRender<T>::FinishTile(Tile& tile)
{
    if (tile.started != QMResult::Done)
        return tile.started;
    for (size_t s = 0; s < pipeline.Stages().size(); ++s) {
        if (s > 0) {
            const QMResult started = StartStage(tile, s);
            if (started != QMResult::Done)
                return started;
        }
        const QMResult staged = WaitForStage(tile, s);
        if (staged != QMResult::Done)
            return staged;
    }

    // A cancel that came while the tasks were too quick for a poll still stops the render here, and
    // so does one seen while the tile ran ahead of its turn.
    if (host.IsAbortRequested() || abort->IsAborted()) {
        SetFinalRenderingAborted();
        return QMResult::Cancelled;
    }
    const QMResult written = host.PutResultPixels(&tile.context.destinationTile->buffer);
    if (written != QMResult::Done)
        return written;
    progress->SetTileIndex(tile.context.tileIndex + 1);
    return QMResult::Done;
}

template <typename T>
ProgressRange FinalRender<T>::StageRange(size_t stage) const
{
    double start = 0.0;
    for (size_t s = 0; s < stage; ++s)
        start += stageShares[s];
    return ProgressRange(progress.get(), start, start + stageShares[stage]);
}

// Processes the GUI's events until the stage's tasks end, polling for a cancel after each pass.
template <typename T>
QMResult FinalRender<T>::WaitForStage(Tile& tile, size_t stage)
{
    ProgressRange range = StageRange(stage);
    StageTaskJoin& join = *tile.join;
    // A task that the pool has not started runs here; the pass after it only takes the pending events.
    bool ranHere = false;
    while (!join.AllEnded()) {
        join.RunEventPass(ranHere ? 0 : EventPassMilliseconds);
        if (host.IsAbortRequested())
            SetFinalRenderingAborted();
        // Checked before each task that this thread would take: once cancelled, no task starts.
        ranHere = false;
        if (abort->IsAborted())
            join.DropUnstarted(QMResult::Cancelled);
        else
            ranHere = join.RunOverdueTask();
        range.Update(SlowestTaskProgress(tile.tasks));
        host.ReportProgress(progress->Fraction());
    }

    const QMResult result = join.Result();
    tile.tasks.clear();
    tile.context.sourceTile.reset();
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
