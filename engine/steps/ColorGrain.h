#pragma once

#include "core/image/Image.h"
#include "core/image/PixelRect.h"
#include "core/render/RenderContext.h"

class ProgressUpdateSink;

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
