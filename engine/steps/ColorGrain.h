#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"
#include "core/support/PixelRect.h"
#include "engine/steps/GrainRoughnessCurve.h"
#include "engine/steps/GrainToneAmounts.h"

class ParameterMap;
class ProgressUpdateSink;

// What the grain parameters come to for one render: the tone amounts, the gains of the hue,
// saturation and brightness noises, the roughness curve of the brightness noise and the size of
// the noise cells in rendered pixels.
struct ColorGrainSettings
{
    float cellSize = 1.0f;
    GrainToneAmounts amounts;
    float hueGain = 0.0f;
    float saturationGain = 0.0f;
    GrainRoughnessCurve roughness;

    bool IsNeutral() const { return amounts.IsNeutral(); }
};

// The settings for an image of the given bounds rendered at scale (image pixels per rendered pixel).
// A grain size that is negative or not a number counts as 0 (no grain); a tone amount that is not
// finite counts as 0.
ColorGrainSettings DeriveColorGrain(const ParameterMap& map, double scale, const PixelRect& hostImageBounds);

// The hue h wrapped into [0, 1) as PositiveFmod(h, 1) wraps it, without its two library remainders
// below 2^23 in magnitude.
float WrapHue(float h);

// Colour film grain: fractal three-output noise moves each pixel's hue, saturation and brightness,
// with an amplitude that follows the pixel's tone (shadow, midtone and highlight amounts) and a
// grain size tied to the film format and the whole image's shorter side, or given in pixels.
// Changes the first three samples of every pixel of working; returns at once, without progress,
// when every tone amount is 0. The noise is seeded from seedValue (the pipeline's) plus the
// context's image index, so that every tile of one image sees the same grain; the image's size is
// the context's image bounds. Only the pixels inside kept are changed: outside it (a margin whose
// samples are not used afterwards) just the hue draws of grey pixels are made, so that the pixels
// inside get the hues they would get if every pixel were changed.
template <typename T>
void ApplyColorGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                     int seedValue, const PixelRect& kept);
