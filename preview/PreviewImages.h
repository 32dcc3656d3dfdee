#pragma once

#include "core/image/Image.h"
#include "core/image/ResampleKernelType.h"
#include "core/support/PixelLayout.h"
#include "core/support/PixelRect.h"
#include "core/support/QMResult.h"

#include <QSize>

#include <memory>

// Helpers of the preview tiles.

// Display size of the whole image of selection at zoom: each side times zoom rounded half up, then
// below zoom 2.0 rounded down to a multiple of the factor (truncated), at least 1.
QSize GetScaledImageSize(const PixelRect& selection, double zoom, double factor);

// Makes image cover rect with layout: an empty rect releases it; an image of rect's size is only
// moved to rect (pixels and layout stay); otherwise a new image is allocated (std::bad_alloc).
void EnsureImage(std::shared_ptr<Image<unsigned char>>& image, const PixelLayout& layout, const PixelRect& rect);

// Fills destination (read in destinationSpace's coordinates) from source (read in sourceSpace's
// coordinates), sourceSpace mapped onto destinationSpace, with the imaging core's kernels.
void ResampleImage(Image<unsigned char>& destination, const Image<unsigned char>& source, const PixelRect& sourceSpace,
                   const PixelRect& destinationSpace, ResampleKernelType kernel);

// Raises what a failed host call means: 1 RenderAbortException, -108 std::bad_alloc, any other
// non-zero code RenderException.
void ThrowOnResult(QMResult code);
