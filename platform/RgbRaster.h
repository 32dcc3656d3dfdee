#pragma once

#include "platform/RgbRows.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Plain RGB pixels in file form held in memory: rows top to bottom without padding.
struct RgbRaster : RgbRowTarget, RgbRowSource
{
    uint32_t width = 0;
    uint32_t height = 0;
    int bytesPerSample = 1;
    std::unique_ptr<unsigned char[]> pixels;

    size_t RowBytes() const { return size_t(width) * 3 * size_t(bytesPerSample); }
    unsigned char* Row(uint32_t y) const { return pixels.get() + RowBytes() * y; }

    // Throws std::bad_alloc when memory runs out.
    void Allocate(uint32_t width, uint32_t height, int bytesPerSample) override;
    void StoreRow(uint32_t y, const unsigned char* row) const override;

    uint32_t Width() const override { return width; }
    uint32_t Height() const override { return height; }
    int BytesPerSample() const override { return bytesPerSample; }
    void LoadRow(uint32_t y, unsigned char* row) const override;
};

// Whether a file whose pixel data takes storedBytes can hold an RGB image of the declared size:
// uncompressed data must cover every sample, compressed data cannot shrink samples more than
// any of the codecs can. Keeps damaged headers from causing huge allocations.
bool RgbSizeFitsData(uint64_t width, uint64_t height, int bytesPerSample, uint64_t storedBytes, bool compressed);
