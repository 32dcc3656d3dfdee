#pragma once

#include "core/image/ImageWalkInterface.h"
#include "core/image/QMImageBuffer.h"
#include "core/image/ResampleKernelType.h"
#include "core/support/Pixel.h"
#include "core/support/PixelLayout.h"
#include "core/support/PixelRect.h"
#include "core/support/ProgressUpdateSink.h"

#include <cstddef>
#include <vector>

// A block of pixels of one sample type: unsigned char (full scale 255), unsigned short (full
// scale 32768) or float (full scale 1.0). Sample k of pixel (x, y) lies at
// data + (y - top) * rowStep + (x - left) * pixelStep + k, counted in samples.
// An allocated image owns its block; a view over part of another image never does.
template <typename T>
class Image
{
public:
    // Iterators that hand out their pixels for reading and writing, and for reading only.
    class IteratorInterface : public ImageWalkInterface
    {
    };
    class ConstIteratorInterface : public ImageWalkInterface
    {
    };
    class LeftToRightTopToBottomIterator;
    class LeftToRightTopToBottomConstIterator;
    class TopToBottomLeftToRightIterator;

    // Allocates rect with rows padded to a multiple of 4 bytes; throws std::bad_alloc when the
    // block cannot be had.
    Image(const PixelLayout& layout, const PixelRect& rect);

    // Lays rect out as the allocating constructor does, over block, which must hold at least
    // BlockBytes(layout, rect) bytes and outlive the image; the image does not own it.
    Image(const PixelLayout& layout, const PixelRect& rect, void* block);

    // Bytes of the block that the allocating constructor takes for rect; throws std::bad_alloc
    // when they do not fit the address space.
    static size_t BlockBytes(const PixelLayout& layout, const PixelRect& rect);

    // A view of rect, which must lie inside source; source must outlive the view.
    Image(const Image& source, const PixelRect& rect);

    // A view of the whole of pixels, read with layout; pixels must outlive the view.
    Image(const PixelLayout& layout, const QMImageBuffer& pixels);

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    PixelLayout Layout() const
    {
        return PixelLayout {layoutCode, channels, hasAlpha, alphaKind, alphaPosition, samplesPerPixel};
    }
    const PixelRect& Bounds() const { return buffer.bounds; }
    T* Data() const { return static_cast<T*>(buffer.data); }

    // First sample of pixel (x, y); the position is not tested against the bounds.
    T* Address(int x, int y) const
    {
        return Data() + static_cast<std::ptrdiff_t>(y - buffer.bounds.top) * rowStep +
               static_cast<std::ptrdiff_t>(x - buffer.bounds.left) * pixelStep;
    }

    // Resampling of the rectangle sourceRect of source into this image's whole bounds, for 8-bit
    // and 16-bit samples; the image must have the source's layout. Only the sizes of the two
    // rectangles set the scale. Throws std::invalid_argument for empty rectangles or layouts whose
    // pixels differ, std::bad_alloc when scratch memory runs out.
    // Resample builds the kernel table of the code and calls one of the four below; an unknown
    // code leaves the image as it was.
    void Resample(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect,
                  ResampleKernelType kernel);
    void ResampleWithKernel(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect,
                            const std::vector<float>& kernel); // 4 x 4 taps, table over distances 0 .. 2
    void ResampleWithWideKernel(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect,
                                const std::vector<float>& kernel); // 8 x 8 taps, table over distances 0 .. 4
    void ResampleNearest(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect);
    void ResampleByIndexTables(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect);

    int layoutCode = 0;
    int channels = 0;
    bool hasAlpha = false;
    int alphaKind = 1;
    int alphaPosition = 1;
    int samplesPerPixel = 0;
    QMImageBuffer buffer;
    int pixelStep = 0;
    int rowStep = 0;
    int diagonalStep = 0;

private:
    // Lays rect out over block, or over a block of its own when block is null.
    void LayOut(const PixelLayout& layout, const PixelRect& rect, void* block);
    void TakeLayout(const PixelLayout& layout);
    void ComputeSteps();
};

// Row bytes of a row of width pixels of pixelBytes each, padded to a multiple of 4; throws
// std::bad_alloc when they do not fit an int. A negative width counts as 0.
int PaddedRowBytes(int width, int pixelBytes);

// Allocates rows of rowBytes for a rectangle of the given height (a negative height counts as 0);
// throws std::bad_alloc when the block cannot be had.
void* AllocatePixelBlock(int height, int rowBytes);

// Allocates a pixel block of bytes; throws std::bad_alloc when it cannot be had.
void* AllocatePixelBytes(size_t bytes);

// Bytes of the rows of AllocatePixelBlock; throws std::bad_alloc when they do not fit a size_t.
size_t PixelBlockBytes(int height, int rowBytes);

template <typename T>
Image<T>::Image(const PixelLayout& layout, const PixelRect& rect)
{
    LayOut(layout, rect, nullptr);
}

template <typename T>
Image<T>::Image(const PixelLayout& layout, const PixelRect& rect, void* block)
{
    LayOut(layout, rect, block);
}

template <typename T>
size_t Image<T>::BlockBytes(const PixelLayout& layout, const PixelRect& rect)
{
    const int rowBytes = PaddedRowBytes(rect.Width(), layout.samplesPerPixel * static_cast<int>(sizeof(T)));
    return PixelBlockBytes(rect.Height(), rowBytes);
}

template <typename T>
void Image<T>::LayOut(const PixelLayout& layout, const PixelRect& rect, void* block)
{
    TakeLayout(layout);
    buffer.pixelBytes = layout.samplesPerPixel * static_cast<int>(sizeof(T));
    buffer.bytesPerChannel = sizeof(T);
    buffer.samplesPerPixel = layout.samplesPerPixel;
    buffer.rowBytes = PaddedRowBytes(rect.Width(), buffer.pixelBytes);
    buffer.bounds = rect;
    buffer.data = block ? block : AllocatePixelBlock(rect.Height(), buffer.rowBytes);
    buffer.ownsData = block == nullptr;
    ComputeSteps();
}

template <typename T>
Image<T>::Image(const Image& source, const PixelRect& rect)
{
    TakeLayout(source.Layout());
    buffer.data = source.Address(rect.left, rect.top);
    buffer.rowBytes = source.buffer.rowBytes;
    buffer.bytesPerChannel = source.buffer.bytesPerChannel;
    buffer.samplesPerPixel = source.buffer.samplesPerPixel;
    buffer.pixelBytes = buffer.samplesPerPixel * buffer.bytesPerChannel;
    buffer.bounds = rect;
    buffer.ownsData = false;
    ComputeSteps();
}

template <typename T>
Image<T>::Image(const PixelLayout& layout, const QMImageBuffer& pixels)
{
    TakeLayout(layout);
    buffer.data = pixels.data;
    buffer.rowBytes = pixels.rowBytes;
    buffer.pixelBytes = pixels.pixelBytes;
    buffer.bytesPerChannel = pixels.bytesPerChannel;
    buffer.samplesPerPixel = pixels.samplesPerPixel;
    buffer.bounds = pixels.bounds;
    buffer.ownsData = false;
    ComputeSteps();
}

template <typename T>
void Image<T>::TakeLayout(const PixelLayout& layout)
{
    layoutCode = layout.layoutCode;
    channels = layout.channels;
    hasAlpha = layout.hasAlpha;
    alphaKind = layout.alphaKind;
    alphaPosition = layout.alphaPosition;
    samplesPerPixel = channels + (hasAlpha ? 1 : 0);
}

template <typename T>
void Image<T>::ComputeSteps()
{
    pixelStep = buffer.pixelBytes / static_cast<int>(sizeof(T));
    rowStep = buffer.rowBytes / static_cast<int>(sizeof(T));
    diagonalStep = pixelStep + rowStep;
    buffer.pixelStep = pixelStep;
    buffer.rowStep = rowStep;
    buffer.diagonalStep = diagonalStep;
}

#include "core/image/LeftToRightTopToBottomConstIterator.h"
#include "core/image/LeftToRightTopToBottomIterator.h"
#include "core/image/TopToBottomLeftToRightIterator.h"
