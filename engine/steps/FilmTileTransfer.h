#pragma once

#include "core/image/Image.h"
#include "core/parameters/ParameterMap.h"

// Moving a tile between its own samples and a float working image: 8-bit tiles enter as
// value / 255, 16-bit tiles as value * 2^-15, float tiles unchanged.

// Converts every sample of the overlap of the two images into working.
template <typename T>
void ConvertTileToFloat(const Image<T>& source, Image<float>& working);

// Writes the first `channels` samples of every pixel of rect back into destination, blended with
// what destination holds by the intensity k. 8-bit and 16-bit results are clamped to [0, 1] and
// truncated; float results are neither clamped nor scaled.
template <typename T>
void WriteBackWithIntensity(Image<T>& destination, const Image<float>& working, const PixelRect& rect, int channels,
                            float k);

// The share by which the rendered samples replace the tile's: 1 when the host applies the
// intensity itself, otherwise the "Intn" parameter as a fraction.
float OutputIntensity(const ParameterMap& map, bool hostAppliesIntensity);
