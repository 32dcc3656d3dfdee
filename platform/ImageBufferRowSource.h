#pragma once

#include "core/image/QMImageBuffer.h"
#include "platform/RgbRows.h"

// The rows of a rendered RGB buffer in file form: 16-bit samples (0 to 32768) scaled to 0 to
// 65535. The buffer must hold 1 or 2 bytes per channel.
class ImageBufferRowSource : public RgbRowSource
{
public:
    explicit ImageBufferRowSource(const QMImageBuffer& buffer)
        : buffer(buffer)
    {
    }

    uint32_t Width() const override { return uint32_t(buffer.bounds.Width()); }
    uint32_t Height() const override { return uint32_t(buffer.bounds.Height()); }
    int BytesPerSample() const override { return buffer.bytesPerChannel; }
    void LoadRow(uint32_t y, unsigned char* row) const override;

private:
    const QMImageBuffer& buffer;
};
