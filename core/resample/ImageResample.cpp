// The resamplers of Image: each fills the destination image's whole bounds from a source image of
// the same layout; only the sizes of the two rectangles set the scale.
#include "core/image/Image.h"
#include "core/image/ImageRectOperations.h"
#include "core/resample/ResampleKernelTable.h"
#include "core/resample/SeparableResampler.h"
#include "core/support/SafeConversions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Source pixels per destination pixel; both callers run CheckGeometry first, which rejects empty
// rectangles, so destinationSize is never 0.
double Scale(int sourceSize, int destinationSize)
{
    return static_cast<double>(sourceSize) / destinationSize;
}

// The result lies in 0 .. count - 1, so count must be at least 1; this holds because an empty
// source is only accepted together with an empty destination, and the only caller returns before
// sampling an empty destination.
int ClampIndex(int64_t index, int count)
{
    return static_cast<int>(std::clamp<int64_t>(index, 0, count - 1));
}

// The rectangles divide and the samples of one destination pixel are read from one source pixel,
// so both must make sense before any pixel is touched.
template <typename T>
void CheckGeometry(const Image<T>& destination, const Image<T>& source, const PixelRect& sourceRect,
                   const PixelRect& destinationRect)
{
    if (sourceRect.IsEmpty() || destinationRect.IsEmpty())
        throw std::invalid_argument("resampling needs non-empty source and destination rectangles");
    // Equal pixel steps let one step walk both images: the separable resampler writes destination
    // rows with the source's step, and CopyPixel copies the destination's pixel size out of the
    // source.
    if (destination.pixelStep != source.pixelStep)
        throw std::invalid_argument("resampling needs equal pixel layouts");
    // An empty source is accepted only when the destination is empty too, since then no pixel is
    // read.
    if (source.Bounds().IsEmpty() && !destination.Bounds().IsEmpty())
        throw std::invalid_argument("resampling needs a non-empty source image");
}

template <typename T>
void CopyPixel(T* to, const T* from, int pixelBytes)
{
    std::memcpy(to, from, static_cast<size_t>(pixelBytes));
}

} // namespace

template <typename T>
void Image<T>::Resample(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect,
                        ResampleKernelType kernel)
{
    // With the index-table kernel, equal bounds are copied as they are, whatever the two
    // rectangles say, and the geometry is not checked.
    if (kernel == ResampleKernel::IndexTables && source.Bounds() == Bounds()) {
        CopyImageRect(*this, source, Bounds());
        return;
    }
    switch (kernel) {
    case ResampleKernel::Nearest:
        ResampleNearest(source, sourceRect, destinationRect);
        break;
    case ResampleKernel::Triangle:
    case ResampleKernel::Cubic:
        // Triangle and cubic use 4 taps per axis, while both Lanczos variants use 8; the table is
        // built anew on every call and depends only on the two rectangles.
        ResampleWithKernel(source, sourceRect, destinationRect,
                           BuildResampleKernelTable(kernel, sourceRect, destinationRect));
        break;
    case ResampleKernel::WideLanczos:
    case ResampleKernel::Lanczos:
        ResampleWithWideKernel(source, sourceRect, destinationRect,
                               BuildResampleKernelTable(kernel, sourceRect, destinationRect));
        break;
    case ResampleKernel::IndexTables:
        ResampleByIndexTables(source, sourceRect, destinationRect);
        break;
    // Any other kernel leaves the destination as it was.
    default:
        break;
    }
}

template <typename T>
void Image<T>::ResampleWithKernel(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect,
                                  const std::vector<float>& kernel)
{
    CheckGeometry(*this, source, sourceRect, destinationRect);
    // The resampler holds references to both buffers and to the table, so it runs at once as a
    // temporary; it writes nothing when either image's bounds are empty.
    SeparableResampler<T, 4>(buffer, source.buffer, sourceRect, destinationRect, kernel).Run();
}

template <typename T>
void Image<T>::ResampleWithWideKernel(const Image& source, const PixelRect& sourceRect,
                                      const PixelRect& destinationRect, const std::vector<float>& kernel)
{
    CheckGeometry(*this, source, sourceRect, destinationRect);
    SeparableResampler<T, 8>(buffer, source.buffer, sourceRect, destinationRect, kernel).Run();
}

// Each destination pixel takes the source pixel under its centre, clamped into the part of the
// source rectangle that the source image covers.
template <typename T>
void Image<T>::ResampleNearest(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect)
{
    CheckGeometry(*this, source, sourceRect, destinationRect);
    const PixelRect allowed = source.Bounds().Intersected(sourceRect);
    // An empty destination returns before the empty-overlap check, so it never raises for a source
    // rectangle outside the image.
    if (Bounds().IsEmpty())
        return;
    if (allowed.IsEmpty())
        throw std::invalid_argument("nearest-pixel resampling needs a source rectangle inside the source image");
    const double sx = Scale(sourceRect.Width(), destinationRect.Width());
    const double sy = Scale(sourceRect.Height(), destinationRect.Height());
    // Adding half a step samples under the destination pixel's centre: with sx = 2, column x = 3
    // reads floor(6 + 1) = 7; positions stay in absolute coordinates, not relative to either
    // rectangle.
    const double halfX = 0.5 * sx;
    const double halfY = 0.5 * sy;
    // The columns are computed once per call and reused for every row.
    std::vector<int> columns(static_cast<size_t>(Bounds().Width()));
    for (int x = Bounds().left; x < Bounds().right; ++x)
        columns[x - Bounds().left] = FloorToInt(static_cast<float>(x * sx + halfX));
    for (int y = Bounds().top; y < Bounds().bottom; ++y) {
        const int row = FloorToInt(static_cast<float>(y * sy + halfY));
        T* out = Address(Bounds().left, y);
        for (const int column : columns) {
            const PixelPoint at = allowed.ClampPoint(PixelPoint {column, row});
            CopyPixel(out, source.Address(at.x, at.y), buffer.pixelBytes);
            out += pixelStep;
        }
    }
}

// Each destination pixel takes the source pixel nearest to its scaled position, clamped into the
// source image.
template <typename T>
void Image<T>::ResampleByIndexTables(const Image& source, const PixelRect& sourceRect, const PixelRect& destinationRect)
{
    if (source.Bounds() == Bounds()) {
        CopyImageRect(*this, source, Bounds());
        return;
    }
    CheckGeometry(*this, source, sourceRect, destinationRect);
    if (Bounds().IsEmpty())
        return;
    const double sx = Scale(sourceRect.Width(), destinationRect.Width());
    const double sy = Scale(sourceRect.Height(), destinationRect.Height());
    std::vector<ptrdiff_t> columnOffsets(static_cast<size_t>(Bounds().Width()));
    for (int x = Bounds().left; x < Bounds().right; ++x) {
        // Unlike the nearest resampler, no half step is added and the scaled position is rounded
        // instead: with sx = 2, x = 3 gives floor(6.5) = 6, which is then made relative to the
        // source's left edge in 64 bits before clamping.
        const int64_t column = int64_t(FloorToInt(sx * x + 0.5)) - source.Bounds().left;
        // Offsets are stored in samples (column times pixel step), so each row only adds them to
        // one row pointer.
        columnOffsets[x - Bounds().left] = ptrdiff_t(ClampIndex(column, source.Bounds().Width())) * source.pixelStep;
    }
    for (int y = Bounds().top; y < Bounds().bottom; ++y) {
        const int64_t row = int64_t(FloorToInt(sy * y + 0.5)) - source.Bounds().top;
        const T* sourceRow = source.Data() + ptrdiff_t(ClampIndex(row, source.Bounds().Height())) * source.rowStep;
        T* out = Address(Bounds().left, y);
        for (const ptrdiff_t offset : columnOffsets) {
            CopyPixel(out, sourceRow + offset, buffer.pixelBytes);
            out += pixelStep;
        }
    }
}

// Explicit instantiations for the 8-bit and 16-bit sample types, so that other files can link to
// these definitions.
#define VELARIX_INSTANTIATE_RESAMPLERS(T)                                                                              \
    template void Image<T>::Resample(const Image&, const PixelRect&, const PixelRect&, ResampleKernelType);            \
    template void Image<T>::ResampleWithKernel(const Image&, const PixelRect&, const PixelRect&,                       \
                                               const std::vector<float>&);                                             \
    template void Image<T>::ResampleWithWideKernel(const Image&, const PixelRect&, const PixelRect&,                   \
                                                   const std::vector<float>&);                                         \
    template void Image<T>::ResampleNearest(const Image&, const PixelRect&, const PixelRect&);                         \
    template void Image<T>::ResampleByIndexTables(const Image&, const PixelRect&, const PixelRect&);

VELARIX_INSTANTIATE_RESAMPLERS(unsigned char)
VELARIX_INSTANTIATE_RESAMPLERS(unsigned short)
