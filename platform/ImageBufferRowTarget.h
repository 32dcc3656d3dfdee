#pragma once

#include "core/image/QMImageBuffer.h"
#include "platform/RgbRows.h"

#include <memory>

// Makes the loaded image: an RGB buffer with rows padded to a multiple of 4 bytes, 16-bit file
// samples (0 to 65535) scaled to 0 to 32768 as they arrive.
class ImageBufferRowTarget : public RgbRowTarget
{
public:
    void Allocate(uint32_t width, uint32_t height, int bytesPerSample) override;
    void StoreRow(uint32_t y, const unsigned char* row) const override;

    std::shared_ptr<QMImageBuffer> buffer;
};
