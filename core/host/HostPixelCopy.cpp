/*
 * Moves and fills pixels in host buffers, addressing each pixel from its buffer's own bounds, row
 * bytes and pixel bytes. NewBuffer sets sample steps that agree with the byte sizes the copy and
 * fill functions use.
 */
#include "core/host/HostPixelCopy.h"

#include "core/image/Image.h"
#include "core/support/RowBands.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Offsets count from the bounds' top-left corner: with left 10, top 20, rowBytes 400 and
// pixelBytes 4, pixel (12, 21) lies 400 + 8 = 408 bytes past data. The position is not checked.
unsigned char* PixelAddress(const QMImageBuffer& buffer, int x, int y)
{
    return static_cast<unsigned char*>(buffer.data) +
           static_cast<std::ptrdiff_t>(y - buffer.bounds.top) * buffer.rowBytes +
           static_cast<std::ptrdiff_t>(x - buffer.bounds.left) * buffer.pixelBytes;
}

namespace {

template <typename T>
void FillFirstRowThenCopy(QMImageBuffer& buffer, T value)
{
    const PixelRect& rect = buffer.bounds;
    T* first = reinterpret_cast<T*>(PixelAddress(buffer, rect.left, rect.top));
    // Only each row's pixel bytes are written, so row padding keeps what it held; later rows are
    // byte copies of the first.
    const int rowSamples = rect.Width() * buffer.pixelBytes / static_cast<int>(sizeof(T));
    std::fill(first, first + rowSamples, value);
    const size_t rowLength = static_cast<size_t>(rect.Width()) * static_cast<size_t>(buffer.pixelBytes);
    for (int y = rect.top + 1; y < rect.bottom; ++y)
        std::memcpy(PixelAddress(buffer, rect.left, y), first, rowLength);
}

} // namespace

void CopyOverlappingPixels(QMImageBuffer& destination, const QMImageBuffer& source)
{
    // Clipping first keeps every address inside both buffers; disjoint bounds copy nothing.
    const PixelRect rect = destination.bounds.Intersected(source.bounds);
    if (rect.IsEmpty())
        return;
    // Both buffers have the same pixel bytes on the render's road: whole rows then, bands of them
    // on several threads when they are many; otherwise pixel by pixel, never reading or writing
    // past either.
    if (destination.pixelBytes == source.pixelBytes) {
        const size_t rowLength = static_cast<size_t>(rect.Width()) * static_cast<size_t>(source.pixelBytes);
        ForEachRowBand(rect.top, rect.bottom, rowLength, [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                std::memcpy(PixelAddress(destination, rect.left, y), PixelAddress(source, rect.left, y), rowLength);
        });
        return;
    }
    // With 6-byte pixels in one buffer and 8-byte pixels in the other, 6 bytes of each pixel are
    // copied and the destination's last 2 keep their values.
    const size_t pixelLength = static_cast<size_t>(std::min(destination.pixelBytes, source.pixelBytes));
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            std::memcpy(PixelAddress(destination, x, y), PixelAddress(source, x, y), pixelLength);
}

void FillSamples(QMImageBuffer& buffer, uint16_t value)
{
    if (buffer.bounds.IsEmpty())
        return;
    // For 1-byte channels only the value's low byte is kept.
    if (buffer.bytesPerChannel == 2)
        FillFirstRowThenCopy<uint16_t>(buffer, value);
    else
        FillFirstRowThenCopy<unsigned char>(buffer, static_cast<unsigned char>(value));
}

std::shared_ptr<QMImageBuffer> NewBuffer(int bytesPerChannel, int samplesPerPixel, const PixelRect& bounds)
{
    auto buffer = std::make_shared<QMImageBuffer>();
    buffer->bytesPerChannel = bytesPerChannel;
    buffer->samplesPerPixel = samplesPerPixel;
    buffer->pixelBytes = bytesPerChannel * samplesPerPixel;
    buffer->bounds = bounds;
    // Example: 3 pixels of 3 two-byte samples give 18 row bytes, padded to 20, so rowStep is 10
    // samples and diagonalStep 13.
    buffer->rowBytes = PaddedRowBytes(bounds.Width(), buffer->pixelBytes);
    buffer->data = AllocatePixelBlock(bounds.Height(), buffer->rowBytes);
    buffer->ownsData = true;
    buffer->pixelStep = samplesPerPixel;
    buffer->rowStep = buffer->rowBytes / bytesPerChannel;
    buffer->diagonalStep = buffer->pixelStep + buffer->rowStep;
    return buffer;
}
