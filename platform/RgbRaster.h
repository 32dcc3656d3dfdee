#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Plain RGB pixels as the codecs read and write them: rows top to bottom without padding,
// samples red, green, blue, 8-bit or 16-bit (host byte order, full scale 65535).
struct RgbRaster
{
    uint32_t width = 0;
    uint32_t height = 0;
    int bytesPerSample = 1;
    std::unique_ptr<unsigned char[]> pixels;

    size_t RowBytes() const { return size_t(width) * 3 * size_t(bytesPerSample); }
    unsigned char* Row(uint32_t y) const { return pixels.get() + RowBytes() * y; }

    // Throws std::bad_alloc when memory runs out.
    void Allocate(uint32_t width, uint32_t height, int bytesPerSample);
};

// Whether a file whose pixel data takes storedBytes can hold an RGB image of the declared size:
// uncompressed data must cover every sample, compressed data cannot shrink samples more than
// any of the codecs can. Keeps damaged headers from causing huge allocations.
bool RgbSizeFitsData(uint64_t width, uint64_t height, int bytesPerSample, uint64_t storedBytes, bool compressed);
