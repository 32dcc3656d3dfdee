/*
 * Resizes by cutting the destination into tiles, each handled by a job that applies the whole
 * source mapping to its own tile view. RunResize runs the jobs with the calling thread helping and
 * folds their results together under a lock. ResizeOrCopy chooses between a plain copy and such a
 * run.
 */
#include "core/resample/ImageResize.h"

#include "core/image/ImageRectOperations.h"
#include "core/support/ClaimedPoolWork.h"

#include <mutex>

namespace ImageResize {

template <typename T>
ScaleTileJobs<T> ResizeImage(const std::shared_ptr<Image<T>>& destination, const std::shared_ptr<Image<T>>& source,
                             const PixelRect& sourceRect, const PixelRect& destinationRect, ResampleKernelType kernel,
                             unsigned jobCount)
{
    ScaleTileJobs<T> jobs;
    for (const PixelRect& tile : SplitIntoTiles(destination->Bounds(), jobCount)) {
        auto job = std::make_shared<ScaleTileData<T>>();
        // This is a view over one tile; every job shares the same sourceRect and destinationRect,
        // so each tile computes its part of one mapping rather than a separate resize.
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
    std::mutex mutex;
    QMResult result = QMResult::Done;
    // Every queued task captures this by reference, so mutex, result and scale must outlive the
    // tasks, which WaitForClaimed below ensures.
    const auto scale = [&](const std::shared_ptr<ScaleTileData<T>>& job) {
        const QMResult scaled = ScaleTile<T>()(job);
        const std::lock_guard lock(mutex);
        ReduceResizeResult(result, scaled);
    };
    // Last, so that the jobs that began have ended before the rest goes. The pool may take a job and
    // never start it: this thread runs whatever no pool thread has begun.
    ClaimedPoolWork work;
    for (const auto& job : jobs)
        work.Queue([&scale, job] { scale(job); });
    // Runs unclaimed jobs on this thread until none is left, then waits for the ones that pool
    // threads began.
    while (work.RunUnclaimed()) {
    }
    work.WaitForClaimed();
    return result;
}

#define VELARIX_INSTANTIATE_RESIZE(T)                                                                                  \
    template ScaleTileJobs<T> ResizeImage(const std::shared_ptr<Image<T>>&, const std::shared_ptr<Image<T>>&,          \
                                          const PixelRect&, const PixelRect&, ResampleKernelType, unsigned);           \
    template QMResult RunResize(const ScaleTileJobs<T>&);

VELARIX_INSTANTIATE_RESIZE(unsigned char)
VELARIX_INSTANTIATE_RESIZE(unsigned short)

QMResult ResizeOrCopy(const std::shared_ptr<Image<unsigned char>>& destination,
                      const std::shared_ptr<Image<unsigned char>>& source, const PixelRect& request,
                      ResampleKernelType kernel, unsigned jobCount)
{
    if (source->Bounds() == request) {
        CopyImageRect(*destination, *source, destination->Bounds());
        return QMResult::Done;
    }
    return RunResize(ResizeImage(destination, source, source->Bounds(), request, kernel, jobCount));
}

} // namespace ImageResize
