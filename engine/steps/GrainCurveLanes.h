#pragma once

#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"

#include <emmintrin.h>

// The tone weighting and roughness curve that both films' grain apply, on four samples at a time
// with the same operations, lane by lane, as GrainCurve.h takes on one.

// 0 below e, 1 above e + 0.5, x * x * (3 - x - x) with x = 2 (v - e) in between.
[[gnu::always_inline]] inline __m128 GrainStepLanes(__m128 v, float e)
{
    const __m128 x = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_sub_ps(v, _mm_set1_ps(e)));
    const __m128 smooth = _mm_mul_ps(_mm_mul_ps(x, x), _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(3.0f), x), x));
    const __m128 above = SelectLanes(_mm_cmpgt_ps(v, _mm_set1_ps(e + 0.5f)), _mm_set1_ps(1.0f), smooth);
    return _mm_andnot_ps(_mm_cmplt_ps(v, _mm_set1_ps(e)), above);
}

// The grain's amplitude at four tones: the shadow amount below the middle grey, the midtone amount
// around it, the highlight amount above, each weighted by the difference of two neighbouring steps.
[[gnu::always_inline]] inline __m128 GrainToneAmplitudeLanes(__m128 v, float shadowAmount, float midtoneAmount,
                                                             float highlightAmount)
{
    const __m128 below = GrainStepLanes(v, -0.5f);
    const __m128 dark = GrainStepLanes(v, 0.0f);
    const __m128 middle = GrainStepLanes(v, 0.5f);
    const __m128 light = GrainStepLanes(v, 1.0f);
    const __m128 shadow = _mm_mul_ps(_mm_sub_ps(below, dark), _mm_set1_ps(shadowAmount));
    const __m128 midtone = _mm_mul_ps(_mm_sub_ps(dark, middle), _mm_set1_ps(midtoneAmount));
    const __m128 highlight = _mm_mul_ps(_mm_sub_ps(middle, light), _mm_set1_ps(highlightAmount));
    return _mm_add_ps(_mm_add_ps(shadow, midtone), highlight);
}

// The roughness curve of four noise values, odd about 0: ClampUnit(B / ((1 - A) - n) + A) for n
// from 0 up, the negated mirror below (NaN gives -0). Each lane picks its side's denominator
// before the one division. A linear curve leaves the values as they are.
[[gnu::always_inline]] inline __m128 GrainRoughnessLanes(__m128 n, bool linear, float A, float B)
{
    if (linear)
        return n;
    const __m128 rest = _mm_set1_ps(1.0f - A);
    const __m128 upwards = _mm_cmpge_ps(n, _mm_setzero_ps());
    const __m128 denominator = SelectLanes(upwards, _mm_sub_ps(rest, n), _mm_add_ps(n, rest));
    const __m128 magnitude = ClampUnit(_mm_add_ps(_mm_div_ps(_mm_set1_ps(B), denominator), _mm_set1_ps(A)));
    return SelectLanes(upwards, magnitude, _mm_xor_ps(magnitude, _mm_set1_ps(-0.0f)));
}
