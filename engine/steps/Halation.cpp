#include "engine/steps/Halation.h"

#include "core/image/ImageRectOperations.h"
#include "core/parameters/ParameterGetters.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/RecursiveGaussianBlur.h"

#include <algorithm>

namespace {

// The soft highlight mask of a grey value v above the threshold t: 0 below t, 1 above 1, the smooth
// step u * u * (3 - 2 u) of u = (v - t) / (1 - t) in between.
float HighlightMask(float v, float t)
{
    if (v < t)
        return 0.0f;
    const float range = 1.0f - t;
    if (!(range > 0.0f) || v > 1.0f)
        return 1.0f; // a threshold of 1 masks only white
    const float u = (v - t) / range;
    return u * u * (3.0f - 2.0f * u);
}

// The same of four grey values.
__m128 HighlightMask(__m128 v, float t)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 below = _mm_cmplt_ps(v, _mm_set1_ps(t));
    const float range = 1.0f - t;
    if (!(range > 0.0f))
        return _mm_andnot_ps(below, one);
    const __m128 u = _mm_div_ps(_mm_sub_ps(v, _mm_set1_ps(t)), _mm_set1_ps(range));
    const __m128 smooth = _mm_mul_ps(_mm_mul_ps(u, u), _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_set1_ps(2.0f), u)));
    return _mm_andnot_ps(below, SelectLanes(_mm_cmpgt_ps(v, one), one, smooth));
}

// The grey value g screened towards white by the blurred mask at opacity o.
float Glow(float g, float mask, float o)
{
    const float m = ClampUnit(o * mask);
    return g + (1.0f - g) * m;
}

// The same of four grey values.
__m128 Glow(__m128 g, __m128 mask, float o)
{
    const __m128 m = ClampUnit(_mm_mul_ps(_mm_set1_ps(o), mask));
    return _mm_add_ps(g, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), g), m));
}

// Calls visit(g, m) with the grey samples of working and scratch and stores back what it leaves in
// them: four pixels at a time as lanes while the steps take their lanes, otherwise one at a time.
template <typename Visit>
void ForEachGreyPair(Image<float>& working, Image<float>& scratch, Visit&& visit)
{
    const PixelRect& b = working.Bounds();
    const int width = b.Width();
    const int greyStep = working.pixelStep;
    const int maskStep = scratch.pixelStep;
    const bool lanes = VectorPath::StepLanesEnabled();
    for (int y = b.top; y < b.bottom; ++y) {
        float* greyRow = working.Address(b.left, y);
        float* maskRow = scratch.Address(b.left, y);
        if (!lanes) {
            for (int i = 0; i < width; ++i)
                visit(greyRow[i * greyStep], maskRow[i * maskStep]);
            continue;
        }
        for (int i = 0; i < width; i += 4) {
            const int run = std::min(4, width - i);
            float* g = greyRow + i * greyStep;
            float* m = maskRow + i * maskStep;
            __m128 G = LoadLanes(g, greyStep, run);
            __m128 M = LoadLanes(m, maskStep, run);
            visit(G, M);
            StoreLanes(G, g, greyStep, run);
            StoreLanes(M, m, maskStep, run);
        }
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
    ForEachGreyPair(working, scratch, [t](auto&, auto& mask) { mask = HighlightMask(mask, t); });

    const double sigma = static_cast<double>(HalationRadius(spread, hostImageBounds)) / scale;
    RecursiveGaussianBlur(scratch, sigma, abortTester, progress, 0.0, 1.0);

    const float o = static_cast<float>(opacity * 0.01);
    ForEachGreyPair(working, scratch, [o](auto& g, auto& mask) { g = Glow(g, mask, o); });
}
