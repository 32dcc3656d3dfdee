#include "platform/ImageBufferRowTarget.h"

#include "core/host/HostPixelCopy.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
// 0 to 65535 onto 0 to 32768: floor((v * 32768 + 32768) / 65535).
uint16_t SampleFromFile(uint32_t v)
{
    return uint16_t((v * 32768u + 32768u) / 65535u);
}
} // namespace

void ImageBufferRowTarget::Allocate(uint32_t width, uint32_t height, int bytesPerSample)
{
    if (width > uint32_t(INT_MAX) || height > uint32_t(INT_MAX))
        throw std::bad_alloc();
    buffer = NewBuffer(bytesPerSample, 3, PixelRect(0, 0, int(width), int(height)));
}

void ImageBufferRowTarget::StoreRow(uint32_t y, const unsigned char* row) const
{
    unsigned char* to = static_cast<unsigned char*>(buffer->data) + size_t(buffer->rowBytes) * y;
    const size_t samples = size_t(buffer->bounds.Width()) * 3;
    if (buffer->bytesPerChannel == 1) {
        std::memcpy(to, row, samples);
        return;
    }
    auto* toSamples = reinterpret_cast<uint16_t*>(to);
    for (size_t i = 0; i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        toSamples[i] = SampleFromFile(v);
    }
}
