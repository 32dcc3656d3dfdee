#pragma once

#include "core/image/QMImageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// A buffer over bounds with its own storage, every byte preset, rows padded like the host's.
struct TestBuffer
{
    TestBuffer(const PixelRect& bounds, int bytesPerChannel, int samplesPerPixel, unsigned char preset)
    {
        header.bounds = bounds;
        header.bytesPerChannel = bytesPerChannel;
        header.samplesPerPixel = samplesPerPixel;
        header.pixelBytes = bytesPerChannel * samplesPerPixel;
        header.rowBytes = (bounds.Width() * header.pixelBytes + 3) / 4 * 4;
        header.pixelStep = samplesPerPixel;
        header.rowStep = header.rowBytes / bytesPerChannel;
        bytes.assign(size_t(header.rowBytes) * size_t(std::max(bounds.Height(), 0)), preset);
        header.data = bytes.data();
    }
    unsigned char* At(int x, int y)
    {
        return bytes.data() + (y - header.bounds.top) * header.rowBytes + (x - header.bounds.left) * header.pixelBytes;
    }
    // Sample c of pixel (x, y) at the buffer's depth, 1 or 2 bytes.
    int Sample(int x, int y, int c)
    {
        const unsigned char* sample = At(x, y) + c * header.bytesPerChannel;
        if (header.bytesPerChannel == 1)
            return *sample;
        uint16_t value = 0;
        std::memcpy(&value, sample, sizeof value);
        return value;
    }
    QMImageBuffer header;
    std::vector<unsigned char> bytes;
};
