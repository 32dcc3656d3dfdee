#include "core/resample/ImageResize.h"

#include "core/support/ThreadHandOff.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

namespace ImageResize {

namespace {

constexpr QtConcurrent::ReduceOptions ResizeReduceOptions =
    QtConcurrent::ReduceOptions(QtConcurrent::UnorderedReduce | QtConcurrent::SequentialReduce);

} // namespace

template <typename T>
ScaleTileJobs<T> ResizeImage(const std::shared_ptr<Image<T>>& destination, const std::shared_ptr<Image<T>>& source,
                             const PixelRect& sourceRect, const PixelRect& destinationRect, ResampleKernelType kernel,
                             unsigned jobCount)
{
    ScaleTileJobs<T> jobs;
    for (const PixelRect& tile : SplitIntoTiles(destination->Bounds(), jobCount)) {
        auto job = std::make_shared<ScaleTileData<T>>();
        job->destination = std::make_shared<Image<T>>(*destination, tile);
        job->source = source;
        job->sourceRect = sourceRect;
        job->destinationRect = destinationRect;
        job->kernel = kernel;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

template <typename T>
QMResult RunResize(const ScaleTileJobs<T>& jobs)
{
    // Started and waited for apart, so that the thread checker is blind to the start alone and
    // sees the jobs this thread may take over while it waits.
    const QMResult result = StartResize(jobs).takeResult();
    TakeOverEachFromPool(jobs);
    return result;
}

template <typename T>
QFuture<QMResult> StartResize(const ScaleTileJobs<T>& jobs)
{
    return StartConcurrently(jobs, [](auto places) {
        return QtConcurrent::mappedReduced<QMResult>(QThreadPool::globalInstance(), std::move(places),
                                                     ItemOnPool<ScaleTile<T>>(), ReduceResizeResult,
                                                     QMResult(QMResult::Done), ResizeReduceOptions);
    });
}

#define VELARIX_INSTANTIATE_RESIZE(T)                                                                                  \
    template ScaleTileJobs<T> ResizeImage(const std::shared_ptr<Image<T>>&, const std::shared_ptr<Image<T>>&,          \
                                          const PixelRect&, const PixelRect&, ResampleKernelType, unsigned);           \
    template QMResult RunResize(const ScaleTileJobs<T>&);                                                              \
    template QFuture<QMResult> StartResize(const ScaleTileJobs<T>&);

VELARIX_INSTANTIATE_RESIZE(unsigned char)
VELARIX_INSTANTIATE_RESIZE(unsigned short)

} // namespace ImageResize
