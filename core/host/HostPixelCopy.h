#pragma once

#include "core/image/QMImageBuffer.h"

#include <cstdint>
#include <memory>

// Pixel moves between the host's buffers, each addressed by its own data pointer, bounds, row
// bytes and pixel bytes.

// The address of pixel (x, y) of the buffer.
unsigned char* PixelAddress(const QMImageBuffer& buffer, int x, int y);

// Copies the pixels where the two buffers' bounds overlap, the smaller pixel size of the two from
// each pixel; the rest of the destination keeps what it held.
void CopyOverlappingPixels(QMImageBuffer& destination, const QMImageBuffer& source);

// Sets every sample of the buffer's bounds to value, which must match its bytes per channel
// (1 or 2). Nothing happens for empty bounds.
void FillSamples(QMImageBuffer& buffer, uint16_t value);

// An owning buffer of interleaved samples over bounds, its rows padded to a multiple of 4 bytes;
// throws std::bad_alloc when its pixels cannot be had.
std::shared_ptr<QMImageBuffer> NewBuffer(int bytesPerChannel, int samplesPerPixel, const PixelRect& bounds);
