/*
 * Allocates the plain RGB raster and copies whole rows in and out of it, and judges whether a
 * file's stored pixel bytes can hold a declared image size.
 */
#include "platform/RgbRaster.h"

#include <climits>
#include <cstring>

namespace {
// Above every ratio that LZW, Deflate, PackBits or JPEG reach on real data.
constexpr uint64_t MaxCompressionRatio = 4096;
} // namespace

void RgbRaster::Allocate(uint32_t newWidth, uint32_t newHeight, int newBytesPerSample)
{
    width = newWidth;
    height = newHeight;
    bytesPerSample = newBytesPerSample;
    // The new buffer is left uninitialised, so every row must be stored before it is read; any
    // earlier pixels are released by the assignment.
    pixels = std::make_unique_for_overwrite<unsigned char[]>(RowBytes() * height);
}

void RgbRaster::StoreRow(uint32_t y, const unsigned char* row) const
{
    std::memcpy(Row(y), row, RowBytes());
}

void RgbRaster::LoadRow(uint32_t y, unsigned char* row) const
{
    std::memcpy(row, Row(y), RowBytes());
}

bool RgbSizeFitsData(uint64_t width, uint64_t height, int bytesPerSample, uint64_t storedBytes, bool compressed)
{
    if (width == 0 || height == 0)
        return false;
    const uint64_t rowBytes = width * 3 * uint64_t(bytesPerSample);
    // Rows above INT_MAX - 3 bytes or heights above INT_MAX are refused; width 2^30 with 16-bit
    // samples gives 6 * 2^30 bytes per row and fails.
    if (rowBytes > uint64_t(INT_MAX) - 3 || height > uint64_t(INT_MAX))
        return false;
    const uint64_t imageBytes = rowBytes * height;
    if (!compressed)
        return storedBytes >= imageBytes;
    // A 10000 x 10000 8-bit image takes 300,000,000 bytes, so compressed data must store at least
    // 300,000,000 / 4096 = 73,242 bytes.
    return storedBytes > 0 && imageBytes / MaxCompressionRatio <= storedBytes;
}
