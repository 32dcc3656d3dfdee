#include "platform/ImageBufferRowTarget.h"

#include "core/Memory.h"

#include <cstring>
#include <new>

namespace
{
// 0 to 65535 onto 0 to 32768: floor((v * 32768 + 32768) / 65535).
uint16_t SampleFromFile(uint32_t v)
{
    return uint16_t((v * 32768u + 32768u) / 65535u);
}
} // namespace

void ImageBufferRowTarget::Allocate(uint32_t width, uint32_t height, int bytesPerSample)
{
    auto made = std::make_shared<QMImageBuffer>();
    made->bytesPerChannel = bytesPerSample;
    made->samplesPerPixel = 3;
    made->pixelBytes = 3 * bytesPerSample;
    made->rowBytes = int((size_t(width) * 3 * size_t(bytesPerSample) + 3) / 4 * 4);
    made->bounds = PixelRect(0, 0, int(width), int(height));
    made->pixelStep = 3;
    made->rowStep = made->rowBytes / bytesPerSample;
    made->diagonalStep = made->pixelStep + made->rowStep;
    made->data = AllocateMemory(size_t(made->rowBytes) * height);
    if (!made->data)
        throw std::bad_alloc();
    made->ownsData = true;
    buffer = std::move(made);
}

void ImageBufferRowTarget::StoreRow(uint32_t y, const unsigned char* row) const
{
    unsigned char* to = static_cast<unsigned char*>(buffer->data) + size_t(buffer->rowBytes) * y;
    const size_t samples = size_t(buffer->bounds.Width()) * 3;
    if (buffer->bytesPerChannel == 1)
    {
        std::memcpy(to, row, samples);
        return;
    }
    auto* toSamples = reinterpret_cast<uint16_t*>(to);
    for (size_t i = 0; i < samples; ++i)
    {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        toSamples[i] = SampleFromFile(v);
    }
}
