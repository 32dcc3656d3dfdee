/*
 * Stores decoded RGB rows into a newly allocated image buffer. Allocate must run before StoreRow,
 * which writes into that buffer. 8-bit rows are copied as they are, and 16-bit rows are rescaled
 * from 0–65535 to 0–32768 on the way in.
 */
#include "platform/ImageBufferRowTarget.h"

#include "core/host/HostPixelCopy.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
// floor((v * 32768 + 32768) / 65535), worked out: v / 2 rounded up, and 32768 for 65534 as well.
uint16_t SampleFromFile(uint16_t v)
{
    // Worked values: 65535 gives 65536 >> 1 = 32768; 65534 gives 32767 plus the extra 1, so also
    // 32768; 3 gives 2.
    return uint16_t(((uint32_t(v) + 1) >> 1) + (v == 65534 ? 1 : 0));
}

// Samples converted in groups of a fixed size, which the compiler turns into vector code.
constexpr size_t Group = 16;

void SamplesFromFile(const unsigned char* __restrict from, uint16_t* __restrict to, size_t count)
{
    size_t i = 0;
    for (; i + Group <= count; i += Group) {
        uint16_t group[Group];
        // memcpy reads host-order 16-bit values without needing the row pointer to be 2-byte
        // aligned.
        std::memcpy(group, from + 2 * i, sizeof group);
        for (size_t k = 0; k < Group; ++k)
            to[i + k] = SampleFromFile(group[k]);
    }
    for (; i < count; ++i) {
        uint16_t v;
        std::memcpy(&v, from + 2 * i, 2);
        to[i] = SampleFromFile(v);
    }
}
} // namespace

void ImageBufferRowTarget::Allocate(uint32_t width, uint32_t height, int bytesPerSample)
{
    // PixelRect takes int, so larger dimensions are refused the same way as a failed allocation.
    if (width > uint32_t(INT_MAX) || height > uint32_t(INT_MAX))
        throw std::bad_alloc();
    buffer = NewBuffer(bytesPerSample, 3, PixelRect(0, 0, int(width), int(height)));
}

void ImageBufferRowTarget::StoreRow(uint32_t y, const unsigned char* row) const
{
    // rowBytes is the padded stride; the size_t cast keeps the offset from overflowing int on tall
    // images.
    unsigned char* to = static_cast<unsigned char*>(buffer->data) + size_t(buffer->rowBytes) * y;
    const size_t samples = size_t(buffer->bounds.Width()) * 3;
    if (buffer->bytesPerChannel == 1) {
        std::memcpy(to, row, samples);
        return;
    }
    SamplesFromFile(row, reinterpret_cast<uint16_t*>(to), samples);
}
