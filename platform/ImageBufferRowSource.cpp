#include "platform/ImageBufferRowSource.h"

#include <algorithm>
#include <cstring>

namespace {
// 0 to 32768 onto 0 to 65535: (v * 65535 + 16384) >> 15, larger values clamped to full scale.
uint16_t SampleToFile(uint32_t v)
{
    return uint16_t(std::min<uint32_t>((v * 65535u + 16384u) >> 15, 65535u));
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
    for (uint32_t x = 0; x < width; ++x, samples += buffer.samplesPerPixel, row += 6)
        for (int s = 0; s < 3; ++s) {
            const uint16_t v = SampleToFile(samples[s]);
            std::memcpy(row + 2 * s, &v, 2);
        }
}
