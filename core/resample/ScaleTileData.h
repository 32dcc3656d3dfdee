#pragma once

#include "core/image/Image.h"
#include "core/image/ResampleKernelType.h"
#include "core/support/PixelRect.h"

#include <memory>

namespace ImageResize {

// One resize job: resample the source into one tile of the destination. The destination is a
// non-owning view, so the destination image must outlive the run; the job keeps the source alive.
template <typename T>
class ScaleTileData
{
public:
    std::shared_ptr<Image<T>> destination;
    std::shared_ptr<Image<T>> source;
    PixelRect sourceRect;
    PixelRect destinationRect; // the whole area produced, the same for every job of one resize
    ResampleKernelType kernel = ResampleKernel::Nearest;
};

} // namespace ImageResize
