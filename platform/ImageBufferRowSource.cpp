#include "platform/ImageBufferRowSource.h"

#include <cstring>

namespace {
// (v * 65535 + 16384) >> 15 in unsigned 32-bit arithmetic, larger values clamped to full scale:
// worked out, 2v up to 16384, 2v - 1 above it, and 65535 above 32768.
uint16_t SampleToFile(uint16_t v)
{
    return v > 32768 ? 65535 : uint16_t(2 * v - (v > 16384 ? 1 : 0));
}

// Samples converted in groups of a fixed size, which the compiler turns into vector code.
constexpr size_t Group = 16;

void SamplesToFile(const uint16_t* __restrict from, unsigned char* __restrict to, size_t count)
{
    size_t i = 0;
    for (; i + Group <= count; i += Group) {
        uint16_t group[Group];
        for (size_t k = 0; k < Group; ++k)
            group[k] = SampleToFile(from[i + k]);
        std::memcpy(to + 2 * i, group, sizeof group);
    }
    for (; i < count; ++i) {
        const uint16_t v = SampleToFile(from[i]);
        std::memcpy(to + 2 * i, &v, 2);
    }
}
} // namespace

void ImageBufferRowSource::LoadRow(uint32_t y, unsigned char* row) const
{
    const unsigned char* from = static_cast<const unsigned char*>(buffer.data) + size_t(buffer.rowBytes) * y;
    const uint32_t width = Width();
    if (buffer.bytesPerChannel == 1) {
        if (buffer.pixelBytes == 3) {
            std::memcpy(row, from, size_t(width) * 3);
            return;
        }
        for (uint32_t x = 0; x < width; ++x, from += buffer.pixelBytes, row += 3)
            std::memcpy(row, from, 3);
        return;
    }
    const auto* samples = reinterpret_cast<const uint16_t*>(from);
    if (buffer.samplesPerPixel == 3) {
        SamplesToFile(samples, row, size_t(width) * 3);
        return;
    }
    for (uint32_t x = 0; x < width; ++x, samples += buffer.samplesPerPixel, row += 6)
        SamplesToFile(samples, row, 3);
}
