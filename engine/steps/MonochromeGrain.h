#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"
#include "engine/steps/GrainRoughnessCurve.h"
#include "engine/steps/GrainToneAmounts.h"

class AbortTester;
class ParameterMap;
class ProgressUpdateSink;

// What the grain parameters come to for one render: the tone amounts, the roughness curve and
// the size of the noise cells in rendered pixels.
struct MonochromeGrainSettings
{
    GrainToneAmounts amounts;
    GrainRoughnessCurve roughness;
    float cellSize = 1.0f;

    bool IsNeutral() const { return amounts.IsNeutral(); }
};

// The settings for an image of the given bounds rendered at scale (image pixels per rendered
// pixel). A grain size that is negative or not a number counts as 0 (no grain); a tone amount
// that is not finite counts as 0.
MonochromeGrainSettings DeriveMonochromeGrain(const ParameterMap& map, const PixelRect& imageBounds, double scale);

// Adds the fractal grain of the seed to the first sample of every pixel of working inside kept,
// by the tone of that sample, and clamps it to [0, 1]. Other samples and pixels are untouched;
// progress and abort tests go by the rows of the whole working image.
void RenderMonochromeGrain(Image<float>& working, const PixelRect& kept, const MonochromeGrainSettings& settings,
                           int seed, const AbortTester& abortTester, ProgressUpdateSink* progress);

// The grain step of Black and White: seeded with the pipeline's seed value plus the context's
// image index, sized by the context's image bounds, on the pixels inside kept (the part of working
// that is used afterwards). Returns at once without progress when every tone amount is 0.
template <typename T>
void ApplyMonochromeGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                          int seedValue, const PixelRect& kept);
