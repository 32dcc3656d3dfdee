// The adapter's pixel exchange: geometry, selection mask, source and result pixels, progress and
// the two resampled sources of the preview.
#include "app/StandaloneHostAdapter.h"

#include "core/host/HostPixelCopy.h"
#include "core/image/Memory.h"
#include "core/resample/ImageResize.h"
#include "core/support/ProcessorCount.h"
#include "platform/ImageIO.h"

namespace {

constexpr uint16_t FullMask8 = 255;
constexpr uint16_t FullMask16 = 32768;

// A shared handle on an image the caller keeps alive.
std::shared_ptr<Image<unsigned char>> Borrowed(Image<unsigned char>* image)
{
    return std::shared_ptr<Image<unsigned char>>(image, [](Image<unsigned char>*) {});
}

// Fills the whole destination from source as the preview asks for it: copied at the source's own
// size, resampled at any other. A failed job, a missing source or an unknown kernel leave the
// destination black rather than undefined.
void ResizeForPreview(const std::shared_ptr<Image<unsigned char>>& destination,
                      const std::shared_ptr<Image<unsigned char>>& source, const PixelRect& request,
                      ResampleKernelType kernel)
{
    QMResult result = QMResult::Failed;
    if (source && kernel >= ResampleKernel::Nearest && kernel <= ResampleKernel::IndexTables)
        result =
            ImageResize::ResizeOrCopy(destination, source, request, kernel, static_cast<unsigned>(ProcessorCount()));
    if (result != QMResult::Done)
        FillSamples(destination->buffer, 0);
}

ResampleKernelType PreviewKernel(int method, const PixelRect& sourceRect, const PixelRect& request)
{
    switch (method) {
    case 1: {
        const double widthRatio = static_cast<double>(sourceRect.Width()) / static_cast<double>(request.Width());
        return widthRatio < 1.0 ? ResampleKernel::Nearest : ResampleKernel::Triangle;
    }
    case 2:
        return ResampleKernel::WideLanczos;
    default:
        return -1;
    }
}

} // namespace

int StandaloneHostAdapter::GetBytesPerChannel()
{
    return loadedImage ? loadedImage->bytesPerChannel : 0;
}

PixelRect& StandaloneHostAdapter::GetImageBounds(PixelRect& bounds)
{
    bounds = loadedImage ? loadedImage->bounds : PixelRect();
    return bounds;
}

void StandaloneHostAdapter::GetSelectionBounds(PixelRect& bounds)
{
    GetImageBounds(bounds);
}

void StandaloneHostAdapter::GetFilterBounds(PixelRect& bounds)
{
    GetImageBounds(bounds);
}

void StandaloneHostAdapter::GetPixelLayout(PixelLayout& layout)
{
    const bool hasAlpha = loadedImage && loadedImage->samplesPerPixel == 4;
    layout = PixelLayout::Make(0, 3, hasAlpha, 1, 1);
}

QMResult StandaloneHostAdapter::GetSelectionMask(PixelRect, QMImageBuffer* mask)
{
    if (mask->bytesPerChannel == 1)
        FillSamples(*mask, FullMask8);
    else if (mask->bytesPerChannel == 2)
        FillSamples(*mask, FullMask16);
    else
        return QMResult::Failed;
    return QMResult::Done;
}

QMResult StandaloneHostAdapter::GetSourcePixels(QMImageBuffer* destination)
{
    if (!loadedImage)
        return QMResult::Failed;
    CopyOverlappingPixels(*destination, *loadedImage);
    return QMResult::Done;
}

QMResult StandaloneHostAdapter::PutResultPixels(QMImageBuffer* tile)
{
    if (!imageFile || !loadedImage)
        return QMResult::Failed;
    try {
        if (!imageFile->result)
            imageFile->result = ResultBufferForLoadedImage();
        CopyOverlappingPixels(*imageFile->result, *tile);
    } catch (...) {
        return QMResult::OutOfMemory;
    }
    return QMResult::Done;
}

// The batch's spare when it is laid out like the loaded image, else a new buffer whose pages all
// cores clear at once; a spare that does not fit is let go first, so that the two are never held
// together.
std::shared_ptr<QMImageBuffer> StandaloneHostAdapter::ResultBufferForLoadedImage()
{
    std::shared_ptr<QMImageBuffer> spare = std::move(spareResult);
    if (spare && spare->bytesPerChannel == loadedImage->bytesPerChannel &&
        spare->samplesPerPixel == loadedImage->samplesPerPixel && spare->bounds == loadedImage->bounds)
        return spare;
    spare.reset();
    auto buffer = NewBuffer(loadedImage->bytesPerChannel, loadedImage->samplesPerPixel, loadedImage->bounds);
    TouchInParallel(buffer->data, PixelBlockBytes(buffer->bounds.Height(), buffer->rowBytes));
    return buffer;
}

bool StandaloneHostAdapter::IsAbortRequested()
{
    return abortRequested;
}

void StandaloneHostAdapter::ReportProgress(double fraction)
{
    emit FileProgress(fraction);
}

QMResult StandaloneHostAdapter::GetPreviewSourcePixels(Image<unsigned char>* destination, int width, int height,
                                                       int method)
{
    if (destination->Bounds().IsEmpty())
        return QMResult::Done;
    const PixelRect request(0, 0, width, height);
    const auto source = pyramid.ReadyLevels() > 0 ? pyramid.LevelFor(request) : workingSource;
    const ResampleKernelType kernel = source ? PreviewKernel(method, source->Bounds(), request) : -1;
    ResizeForPreview(Borrowed(destination), source, request, kernel);
    return QMResult::Done;
}

QMResult StandaloneHostAdapter::GetScaledSourcePixels(QMImageBuffer* destination, int width, int height, int)
{
    PixelLayout layout;
    GetPixelLayout(layout);
    auto view = std::make_shared<Image<unsigned char>>(layout, *destination);
    ResizeForPreview(view, workingSource, PixelRect(0, 0, width, height), ResampleKernel::Triangle);
    return QMResult::Done;
}
