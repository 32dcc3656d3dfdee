#pragma once

#include "core/support/PixelRect.h"

// Header of a pixel block: where the samples are and how they are laid out. Rows run top to
// bottom; the steps count samples of the buffer's sample type.
class QMImageBuffer
{
public:
    QMImageBuffer() = default;
    QMImageBuffer(const QMImageBuffer&) = default;
    QMImageBuffer& operator=(const QMImageBuffer&) = default;
    virtual ~QMImageBuffer();

    void* data = nullptr;    // pixel (bounds.left, bounds.top)
    int rowBytes = 0;        // padded up to a multiple of 4
    int pixelBytes = 0;      // samplesPerPixel * bytesPerChannel
    int bytesPerChannel = 0; // 1, 2 or 4
    int samplesPerPixel = 0;
    PixelRect bounds;
    bool ownsData = false; // the destructor frees data with FreeMemory
    int pixelStep = 0;     // pixelBytes / bytesPerChannel
    int rowStep = 0;       // rowBytes / bytesPerChannel
    int diagonalStep = 0;  // pixelStep + rowStep
};
