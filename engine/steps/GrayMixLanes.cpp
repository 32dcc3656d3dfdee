#include "engine/steps/GrayMixLanes.h"

#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FloatLanes.h"

#include <algorithm>

#include <emmintrin.h>

namespace {

// Hue and saturation of two pixels, in double as RgbToHsv works them out; std::max(a, b) and
// std::min(a, b) are _mm_max_pd(b, a) and _mm_min_pd(b, a), NaN included.
void HueAndSaturation(__m128d r, __m128d g, __m128d b, __m128d& h, __m128d& s)
{
    const __m128d max = _mm_max_pd(b, _mm_max_pd(g, r));
    const __m128d min = _mm_min_pd(b, _mm_min_pd(g, r));
    const __m128d d = _mm_sub_pd(max, min);
    const __m128d tiny = _mm_set1_pd(1e-7);
    s = _mm_and_pd(_mm_cmpgt_pd(max, tiny), _mm_div_pd(d, max));
    // One division: (g - b) / d where red is the largest, (b - r) / d + 2 where green is, else
    // (r - g) / d + 4.
    const __m128d redMax = _mm_cmpeq_pd(r, max);
    const __m128d greenMax = _mm_cmpeq_pd(g, max);
    const __m128d numerator =
        SelectLanes(redMax, _mm_sub_pd(g, b), SelectLanes(greenMax, _mm_sub_pd(b, r), _mm_sub_pd(r, g)));
    const __m128d quotient = _mm_div_pd(numerator, d);
    const __m128d offset = SelectLanes(greenMax, _mm_set1_pd(2.0), _mm_set1_pd(4.0));
    __m128d hue = _mm_div_pd(SelectLanes(redMax, quotient, _mm_add_pd(quotient, offset)), _mm_set1_pd(6.0));
    hue = SelectLanes(_mm_cmplt_pd(hue, _mm_setzero_pd()), _mm_add_pd(hue, _mm_set1_pd(1.0)), hue);
    h = _mm_andnot_pd(_mm_cmplt_pd(d, tiny), hue); // no hue without colour
}

// The contrast curve c(u) of every lane.
__m128 CurveLanes(__m128 u, const ContrastCurve& curve)
{
    const __m128 b = _mm_set1_ps(curve.B());
    return ClampUnit(_mm_add_ps(b, _mm_div_ps(_mm_set1_ps(curve.A()), _mm_sub_ps(_mm_set1_ps(1.0f - curve.B()), u))));
}

// The factor of one hue band: 1 + sign x d x a x e, d = 1 - 4 x^2 with x running from -0.5 to 0.5
// across the band, clamped to [0, 1], and e the saturation, both through the contrast curve unless
// it is the identity; 1 outside the band.
__m128 BandFactor(__m128 h, __m128 s, float start, float end, float width, float signedContrast, const GrayMix& mix)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 inBand = _mm_and_ps(_mm_cmple_ps(_mm_set1_ps(start), h), _mm_cmple_ps(h, _mm_set1_ps(end)));
    if (_mm_movemask_ps(inBand) == 0)
        return one;
    const __m128 x = _mm_sub_ps(_mm_div_ps(_mm_sub_ps(h, _mm_set1_ps(start)), _mm_set1_ps(width)), _mm_set1_ps(0.5f));
    __m128 d = ClampUnit(_mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(4.0f), x), x)));
    __m128 e = s;
    if (!mix.curve.IsIdentity()) {
        d = CurveLanes(d, mix.curve);
        e = CurveLanes(s, mix.curve);
    }
    const __m128 factor = _mm_add_ps(one, _mm_mul_ps(_mm_mul_ps(d, _mm_set1_ps(signedContrast)), e));
    return SelectLanes(inBand, factor, one);
}

// The grey values of four pixels: the channel mix, modulated by colour contrast and clamped.
__m128 MixToGray(__m128 R, __m128 G, __m128 B, const GrayMix& mix)
{
    __m128d hLow, hHigh, sLow, sHigh;
    HueAndSaturation(LowHalf(R), LowHalf(G), LowHalf(B), hLow, sLow);
    HueAndSaturation(HighHalf(R), HighHalf(G), HighHalf(B), hHigh, sHigh);
    const __m128 h = Narrowed(hLow, hHigh);
    const __m128 s = Narrowed(sLow, sHigh);
    const float a = mix.contrast;
    const __m128 f1 = BandFactor(h, s, 0.4583f, 0.75f, 0.2917f, -a, mix);  // blue
    const __m128 f2 = BandFactor(h, s, 0.15f, 0.5f, 0.35f, 2.0f * a, mix); // yellow-green
    const __m128 mixed = _mm_add_ps(_mm_add_ps(_mm_mul_ps(R, _mm_set1_ps(mix.r)), _mm_mul_ps(G, _mm_set1_ps(mix.g))),
                                    _mm_mul_ps(B, _mm_set1_ps(mix.b)));
    return ClampUnit(_mm_mul_ps(_mm_mul_ps(f1, f2), mixed));
}

} // namespace

template <typename T>
void GreyValueLanes(const GrayMix& mix, bool firstSampleOnly, const T* pixel, int step, float* out, int outStep,
                    int count)
{
    for (int x = 0; x < count; x += 4, pixel += 4 * step, out += 4 * outStep) {
        const int run = std::min(4, count - x);
        const __m128 values = firstSampleOnly ? LoadLanes(pixel, step, run)
                                              : MixToGray(LoadLanes(pixel, step, run), LoadLanes(pixel + 1, step, run),
                                                          LoadLanes(pixel + 2, step, run), mix);
        StoreLanes(values, out, outStep, run);
    }
}

template void GreyValueLanes(const GrayMix&, bool, const unsigned char*, int, float*, int, int);
template void GreyValueLanes(const GrayMix&, bool, const unsigned short*, int, float*, int, int);
template void GreyValueLanes(const GrayMix&, bool, const float*, int, float*, int, int);
