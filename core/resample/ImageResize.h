#pragma once

#include "core/resample/ScaleTile.h"
#include "core/resample/ScaleTileData.h"
#include "core/support/QMResult.h"

#include <memory>
#include <vector>

// Parallel resizing: the destination is cut into tiles, one resampling job per tile.
namespace ImageResize {

template <typename T>
using ScaleTileJobs = std::vector<std::shared_ptr<ScaleTileData<T>>>;

// Cuts the destination's bounds into jobCount tiles (jobCount >= 1) and makes one job per tile, in
// tile order. Nothing is resampled yet; the destination must outlive the run of the jobs.
template <typename T>
ScaleTileJobs<T> ResizeImage(const std::shared_ptr<Image<T>>& destination, const std::shared_ptr<Image<T>>& source,
                             const PixelRect& sourceRect, const PixelRect& destinationRect, ResampleKernelType kernel,
                             unsigned jobCount);

// Runs the jobs on the worker pool with the calling thread taking part (it runs every job
// that no pool thread has begun, so the call ends even when the pool starts none), and returns their
// results combined by ReduceResizeResult in completion order.
template <typename T>
QMResult RunResize(const ScaleTileJobs<T>& jobs);

// Fills the destination's bounds from the source's whole bounds mapped onto request, as a host
// hands the preview its scaled source: a source that already covers request is copied as it is,
// since a kernel's table is not the identity even at equal sizes; any other is resized with the
// kernel in jobCount jobs (RunResize). Returns the jobs' combined result, Done for a copy.
QMResult ResizeOrCopy(const std::shared_ptr<Image<unsigned char>>& destination,
                      const std::shared_ptr<Image<unsigned char>>& source, const PixelRect& request,
                      ResampleKernelType kernel, unsigned jobCount);

} // namespace ImageResize
