#include "engine/steps/Halation.h"

#include "core/image/ImageRectOperations.h"
#include "core/parameters/ParameterGetters.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/RecursiveGaussianBlur.h"
#include "engine/steps/SampleScale.h"

namespace {

// The soft highlight mask of grey value v above the threshold t.
float HighlightMask(float v, float t)
{
    if (v < t)
        return 0.0f;
    if (v > 1.0f)
        return 1.0f;
    const float range = 1.0f - t;
    if (!(range > 0.0f))
        return 1.0f; // a threshold of 1: only white is masked
    const float u = (v - t) / range;
    return u * u * (3.0f - 2.0f * u);
}

template <typename Visit>
void ForEachGreyPair(Image<float>& working, Image<float>& scratch, Visit&& visit)
{
    const PixelRect& b = working.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        float* g = working.Address(b.left, y);
        float* m = scratch.Address(b.left, y);
        for (int x = b.left; x < b.right; ++x, g += working.pixelStep, m += scratch.pixelStep)
            visit(*g, *m);
    }
}

} // namespace

float HalationRadius(double spread, const PixelRect& hostImageBounds)
{
    const float meanSide = static_cast<float>(hostImageBounds.Width() + hostImageBounds.Height()) * 0.5f;
    const float r = static_cast<float>(spread * 0.0002 * static_cast<double>(meanSide));
    return r >= 1.0f ? r : 1.0f;
}

void ApplyHalation(const ParameterMap& map, const AbortTester& abortTester, double scale,
                   const PixelRect& hostImageBounds, ProgressUpdateSink* progress, Image<float>& scratch,
                   Image<float>& working)
{
    const double opacity = static_cast<double>(GetIntParameter(map, KeyIRho));
    if (!(opacity > 0.0))
        return;
    CopyImageRect(scratch, working, working.Bounds());

    const double spread = GetDoubleParameter(map, KeyIRhg);
    const float t = static_cast<float>(0.7 + spread * -0.004999999999999999);
    ForEachGreyPair(working, scratch, [t](float&, float& mask) { mask = HighlightMask(mask, t); });

    const double sigma = static_cast<double>(HalationRadius(spread, hostImageBounds)) / scale;
    RecursiveGaussianBlur(scratch, sigma, abortTester, progress, 0.0, 1.0);

    const float o = static_cast<float>(opacity * 0.01);
    ForEachGreyPair(working, scratch, [o](float& g, float& mask) {
        const float m = ClampUnit(o * mask);
        g = g + (1.0f - g) * m;
    });
}
