#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"

class ProgressUpdateSink;

// The saturation factors of the colour step: red, green and blue, blended around the hue circle by
// each pixel's hue, and the master factor that multiplies the blend.
struct SaturationFactors
{
    float red;
    float green;
    float blue;
    float master;
};

// Colour step of Color Film: tints through a filter colour at a density, cools or warms through
// one of two colours (optionally keeping each pixel's luminance), then changes the saturation by
// a master factor and by hue-dependent red, green and blue factors. Returns at once without
// progress when density, cooling/warming and every saturation are 0. Throws RenderException,
// touching no sample, for a layout of fewer than three colour samples, which has no hue.
template <typename T>
void ApplyColorAdjustments(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working);

// Multiplies the colour samples of target by filter; with preserveBrightness the filtered pixel is
// rescaled towards its former luminance, with a gain of at most 1.5 (scratch receives the plainly
// filtered pixel; an RGB pixel of three channels).
void ApplyFilterColor(const Pixel<float>& filter, bool preserveBrightness, Pixel<float>& scratch, Pixel<float>& target);

// Spreads the colour samples of source away from (factor > 1) or towards (factor < 1) their mean
// into destination, the factor lowered so far that no sample leaves [0, 1].
void SaturateWithinRange(float factor, const Pixel<float>& source, Pixel<float>& destination);

// Brightness of a pixel by its colour model; 0 for an unknown model.
float PixelLuminance(const Pixel<float>& pixel);
