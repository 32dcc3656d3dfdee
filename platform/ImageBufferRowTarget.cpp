#include "platform/ImageBufferRowTarget.h"

#include "core/Memory.h"

#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace
{
// 0 to 65535 onto 0 to 32768: floor((v * 32768 + 32768) / 65535).
uint16_t SampleFromFile(uint32_t v)
{
    return uint16_t((v * 32768u + 32768u) / 65535u);
}

// Asks for the large pages of the memory manager inside a big block: writing a fresh image then
// costs a few hundred page faults instead of tens of thousands. Only a hint.
void PreferLargePages(void* block, size_t bytes)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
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
    const size_t bytes = size_t(made->rowBytes) * height;
    made->data = AllocateMemory(bytes);
    if (!made->data)
        throw std::bad_alloc();
    PreferLargePages(made->data, bytes);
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
