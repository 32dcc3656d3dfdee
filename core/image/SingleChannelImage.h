#pragma once

#include "core/image/Image.h"

// A selection mask: one sample per pixel, full selection 255 in 8-bit and 32768 in 16-bit.
template <typename T>
class SingleChannelImage : public Image<T>
{
public:
    static PixelLayout MaskLayout() { return PixelLayout::Make(PixelLayout::AnyLayoutCode, 1, false); }

    explicit SingleChannelImage(const PixelRect& rect)
        : Image<T>(MaskLayout(), rect)
    {
    }

    // Kept with the mask; no rendering operation reads it.
    T extraSample = 0;
};
