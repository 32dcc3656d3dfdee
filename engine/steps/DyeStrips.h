#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"

class ProgressUpdateSink;

// Colour-system step of Color Film: each enabled strip records the pixel through six colour
// filters and the output is built from the strips' dyes, by adding light (additive system) or by
// stacking absorbing layers (subtractive system). Returns at once without progress when no strip
// is enabled.
template <typename T>
void ApplyDyeStrips(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working);
