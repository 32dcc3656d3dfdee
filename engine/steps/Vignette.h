#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"

class AbortTester;
class NoiseField;
class ProgressUpdateSink;
class VignetteDarkening;

// The outline of a vignette over the rendered selection, as RenderVignetteMask walks it.
struct VignetteParameters
{
    int centreX = 0;
    int centreY = 0;
    float scaleX = 0.0f; // 1 / (size factor x half width)
    float scaleY = 0.0f;
    float sine = 0.0f; // rotation of the outline
    float cosine = 1.0f;
    float feather = 0.0f;
    float amount = 0.0f;     // negative lightens, positive darkens
    float squareness = 0.0f; // -1 squares the corners, 1 rounds the outline into a circle
};

// Darkens (or lightens) the working image towards the borders of the selection along a soft
// superelliptic outline, made irregular by two noise fields seeded from the random seed.
// Returns at once without progress when the amount is 0. With tileSamples the working image still
// holds the values the tile's samples entered it with, whose darkening is looked up where it is
// fixed; otherwise every darkening is computed.
template <typename T>
void ApplyVignette(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                   bool tileSamples = true);

// The pixel loop of the vignette over the image's own bounds; rendered is the selection in the
// image's coordinates, the two fields displace the outline in x and in y; darken darkens a sample
// (its amount is the parameters' amount when that is above 0).
void RenderVignetteMask(Image<float>& image, const PixelRect& rendered, const NoiseField& offsetX,
                        const NoiseField& offsetY, const VignetteParameters& parameters, ProgressUpdateSink* progress,
                        const AbortTester& abortTester, const VignetteDarkening& darken);
