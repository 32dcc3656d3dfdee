/*
 * Runs the colour grain four pixels at a time with SSE lanes. Each group of up to four pixels is
 * loaded, turned into HSV, moved by its noise lanes scaled by the tone amplitude, and stored back.
 * Grey pixels draw their hue from the shared generator in pixel order, so the draws match the
 * pixel-by-pixel form.
 */
#include "engine/steps/ColorGrainLanes.h"

#include "core/support/RandomGenerator.h"
#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/GrainCurveLanes.h"
#include "engine/steps/HsvLanes.h"

#include <algorithm>

#include <emmintrin.h>

namespace {

// WrapHue of four hues. Below 2^23 in magnitude the integer part is the truncation to int.
__m128 WrapHueLanes(__m128 h)
{
    const __m128 sign = Lanes4(-0.0f);
    // A lane at or above 2^23 in magnitude, or NaN (the compare is false), sends all four lanes
    // through the scalar WrapHue, so results stay identical.
    if (_mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, h), Lanes4(8388608.0f))) != 0xF) {
        float hues[4];
        _mm_storeu_ps(hues, h);
        for (float& hue : hues)
            hue = WrapHue(hue);
        return _mm_loadu_ps(hues);
    }
    const __m128 fraction = _mm_sub_ps(h, _mm_cvtepi32_ps(_mm_cvttps_epi32(h)));
    // Gives the fraction the sign of h. For example, h = -2.25 truncates to -2, leaving -0.25,
    // which the next step turns into 0.75.
    __m128 r = _mm_or_ps(_mm_andnot_ps(sign, fraction), _mm_and_ps(sign, h));
    r = SelectLanes(_mm_cmplt_ps(r, _mm_setzero_ps()), _mm_add_ps(Lanes4(1.0f), r), r);
    // A tiny negative r such as -1e-9 makes 1 + r round to 1, which is folded to 0 to keep [0, 1).
    return SelectLanes(_mm_cmpeq_ps(r, Lanes4(1.0f)), _mm_setzero_ps(), r);
}

// The hues of the grey pixels among the first run lanes, drawn in pixel order.
[[gnu::always_inline]] inline __m128 DrawGreyHues(RandomGenerator& hueDraws, __m128 H, __m128 S, int run)
{
    // The mask keeps only the first run lanes, so lanes past the row end never use up a draw; run
    // 3 gives 0b0111.
    const int grey = _mm_movemask_ps(_mm_cmpeq_ps(S, _mm_setzero_ps())) & ((1 << run) - 1);
    if (grey == 0)
        return H;
    float hues[4];
    _mm_storeu_ps(hues, H);
    for (int i = 0; i < run; ++i)
        if (grey & (1 << i))
            hues[i] = hueDraws.NextFloat();
    return _mm_loadu_ps(hues);
}

// Moves the hue, saturation and brightness of run (at most four) pixels pixelStep floats apart
// from p by the noise lanes hue, saturation and brightness.
void GrainPixels(const ColorGrainSettings& grain, const ColorLanes& noise, RandomGenerator& hueDraws, float* p,
                 int pixelStep, int run)
{
    const ColorLanes rgb = LoadColors(p, pixelStep, run);
    const ColorLanes hsv = RgbToHsvLanes(rgb);
    const __m128 J =
        GrainToneAmplitudeLanes(hsv.c, grain.amounts.shadow, grain.amounts.midtone, grain.amounts.highlight);
    const __m128 hueChange = _mm_mul_ps(_mm_mul_ps(Lanes4(grain.hueGain), J), noise.a);
    const __m128 saturationChange = _mm_mul_ps(_mm_mul_ps(J, Lanes4(grain.saturationGain)), noise.b);
    const GrainRoughnessCurve& curve = grain.roughness;
    const __m128 brightnessChange =
        _mm_mul_ps(_mm_mul_ps(J, Lanes4(curve.gain)), GrainRoughnessLanes(noise.c, curve.linear, curve.A, curve.B));
    // Grey hues are drawn after the changes are worked out and before wrapping, as in GrainPixel.
    const __m128 H = DrawGreyHues(hueDraws, hsv.a, hsv.b, run);
    const ColorLanes moved {WrapHueLanes(_mm_add_ps(H, hueChange)), ClampUnit(_mm_add_ps(hsv.b, saturationChange)),
                            ClampUnit(_mm_add_ps(hsv.c, brightnessChange))};
    StoreColors(HsvToRgbLanes(moved, rgb), p, pixelStep, run);
}

} // namespace

void GrainPixelLanes(const ColorGrainSettings& grain, const float* const noise[3], RandomGenerator& hueDraws, float* p,
                     int pixelStep, int count)
{
    for (int i = 0; i < count; i += 4, p += 4 * pixelStep) {
        // Each noise row is padded to whole fours, so this four-wide load stays inside it even for
        // a short last run.
        const ColorLanes lanes {_mm_loadu_ps(noise[0] + i), _mm_loadu_ps(noise[1] + i), _mm_loadu_ps(noise[2] + i)};
        // For example, count 10 gives runs of 4, 4 and 2.
        GrainPixels(grain, lanes, hueDraws, p, pixelStep, std::min(4, count - i));
    }
}

void DrawGreyHueLanes(RandomGenerator& hueDraws, const float* p, int pixelStep, int count)
{
    for (int i = 0; i < count; i += 4, p += 4 * pixelStep) {
        const int run = std::min(4, count - i);
        const ColorLanes hsv = RgbToHsvLanes(LoadColors(p, pixelStep, run));
        DrawGreyHues(hueDraws, hsv.a, hsv.b, run);
    }
}
