#pragma once

#include "core/image/Image.h"

// Operations on a rectangle of images. Only CopyImageRect clips the rectangle to the images;
// the others need it inside every image involved.

// Copies the pixels of rect that lie in both images. Compatible layouts copy every sample, moving
// the alpha sample when the alpha positions differ; other layouts copy the colour samples and
// leave the destination's alpha as it was.
template <typename T>
void CopyImageRect(Image<T>& destination, const Image<T>& source, const PixelRect& rect);

// Blends a filter result with its source by a one-sample mask, in place in result: a full mask
// (255, 32768 or 1.0) keeps the result, 0 restores the source, as does any pixel outside the
// mask's bounds.
template <typename T>
void ApplySelectionMask(const PixelRect& rect, const Image<T>& source, const Image<T>& mask, Image<T>& result);

// Reduces 16-bit samples (full scale 32768) to 8-bit ones: (s * 255 + 16384) >> 15.
void ConvertRect16To8(const Image<unsigned short>& source, Image<unsigned char>& destination, const PixelRect& rect);

// Composites top over bottom by top's alpha into out, 8-bit.
void CompositeImageRect(const PixelRect& rect, const Image<unsigned char>& top, const Image<unsigned char>& bottom,
                        Image<unsigned char>& out);
