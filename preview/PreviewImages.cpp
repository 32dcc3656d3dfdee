/*
 * Small helpers of the preview tiles: rounding of display sizes, reuse or reallocation of tile
 * images, resampling through the image's own method, and turning host result codes into
 * exceptions.
 */
#include "preview/PreviewImages.h"

#include "core/render/RenderAbortException.h"

#include <cmath>
#include <new>

namespace {

int ScaledSide(int side, double zoom, int f)
{
    // Side 100 at zoom 0.5 and factor 3 gives 50.5, floored to 50 and rounded down to 48. At zoom
    // 0.004 the side is 0 and is raised to 1.
    int scaled = static_cast<int>(std::floor(side * zoom + 0.5));
    scaled = f * (scaled / f);
    return scaled > 0 ? scaled : 1;
}

} // namespace

QSize GetScaledImageSize(const PixelRect& selection, double zoom, double factor)
{
    const int f = zoom >= 2.0 ? 1 : static_cast<int>(factor);
    return QSize(ScaledSide(selection.Width(), zoom, f), ScaledSide(selection.Height(), zoom, f));
}

void EnsureImage(std::shared_ptr<Image<unsigned char>>& image, const PixelLayout& layout, const PixelRect& rect)
{
    if (rect.IsEmpty()) {
        image.reset();
        return;
    }
    if (image && image->Bounds().Width() == rect.Width() && image->Bounds().Height() == rect.Height()) {
        // The buffer is kept and only rebound, so its pixels are whatever the old rectangle held
        // until the caller refills them.
        image->buffer.bounds = rect;
        return;
    }
    image = std::make_shared<Image<unsigned char>>(layout, rect);
}

void ResampleImage(Image<unsigned char>& destination, const Image<unsigned char>& source, const PixelRect& sourceSpace,
                   const PixelRect& destinationSpace, ResampleKernelType kernel)
{
    destination.Resample(source, sourceSpace, destinationSpace, kernel);
}

void ThrowOnResult(QMResult code)
{
    switch (code.Code()) {
    case QMResult::Done:
        return;
    case QMResult::Cancelled:
        throw RenderAbortException();
    case QMResult::OutOfMemory:
        throw std::bad_alloc();
    default:
        throw RenderException();
    }
}
