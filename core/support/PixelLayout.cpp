/*
 * Builds pixel layouts with their sample count derived, and tests whether two layouts are
 * compatible.
 */
#include "core/support/PixelLayout.h"

PixelLayout PixelLayout::Make(int layoutCode, int channels, bool hasAlpha, int alphaKind, int alphaPosition)
{
    // For example, three channels with alpha give 4 samples per pixel.
    return PixelLayout {layoutCode, channels, hasAlpha, alphaKind, alphaPosition, channels + (hasAlpha ? 1 : 0)};
}

bool PixelLayout::IsCompatibleWith(const PixelLayout& other) const
{
    if (channels != other.channels || hasAlpha != other.hasAlpha)
        return false;
    if (hasAlpha && alphaKind != other.alphaKind)
        return false;
    return layoutCode == AnyLayoutCode || other.layoutCode == AnyLayoutCode || layoutCode == other.layoutCode;
}
