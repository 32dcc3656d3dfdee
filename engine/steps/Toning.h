#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"

class ProgressUpdateSink;

// The colour samples an ink tones.
constexpr int TonedChannels = 3;

// One of the two inks of the toning: its colour in the destination's colour model, its strength and
// its position among the grey values (0 black, 1 white).
struct ToningInk
{
    float colour[4] = {};
    float strength = 0.0f;
    float position = 0.0f;
};

// The share in which an ink at position p (0 black, 1 white) acts on the grey value F: absent
// below p - 0.5, rising smoothly to full at p, falling smoothly back to nothing at white (p below
// the middle) or half the grey range above p.
float InkBand(float F, float p);

// Colours the grey working image with up to two inks and writes the result into destination,
// blended with the source pixels it holds by the output intensity (full when the context says the
// host applies the intensity itself). A grey destination receives the grey values, blended the same way.
// Only colour samples are written; alpha keeps the source's.
template <typename T>
void ApplyToning(const RenderContext<T>& context, ProgressUpdateSink* progress, const Image<float>& working,
                 Image<T>& destination);
