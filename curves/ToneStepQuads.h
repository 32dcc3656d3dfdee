#pragma once

#include "core/support/SelectLanes.h"
#include "curves/ToneParams.h"

#include <emmintrin.h>

// The tone steps of ToneSteps on four values at once: each lane goes through the same operations
// in the same order as one value does there. Where a step branches on the value, both sides are
// worked out and each lane keeps the side its value takes, so that the pixel loops do not stall
// on branches that go either way from one sample to the next.
namespace ToneStepQuads {

inline __m128 Constant(float value)
{
    return _mm_set1_ps(value);
}

// As ToneSteps::ClampUnit: minps(y, 1) gives y below 1 and 1 otherwise, and the mask of y >= 0
// makes NaN 0 while a -0 stays.
inline __m128 ClampUnit(__m128 y)
{
    return _mm_and_ps(_mm_cmpge_ps(y, _mm_setzero_ps()), _mm_min_ps(y, Constant(1.0f)));
}

inline __m128 ApplyParams(const ToneParams& params, __m128 u)
{
    const __m128 a = Constant(params.a);
    return _mm_add_ps(a, _mm_div_ps(Constant(params.k), _mm_sub_ps(_mm_sub_ps(Constant(1.0f), a), u)));
}

inline __m128 ApplyContrast(__m128 y, float t)
{
    const __m128 below = _mm_cmplt_ps(y, Constant(0.5f));
    if (t > 0.0f) {
        const __m128 share = Constant(t);
        const __m128 low = _mm_sub_ps(_mm_mul_ps(_mm_mul_ps(Constant(2.0f), y), y), y);
        const __m128 r = _mm_sub_ps(Constant(1.0f), y);
        const __m128 high = _mm_sub_ps(r, _mm_mul_ps(_mm_mul_ps(Constant(2.0f), r), r));
        return SelectLanes(below, _mm_add_ps(y, _mm_mul_ps(share, low)), _mm_add_ps(y, _mm_mul_ps(share, high)));
    }
    const __m128 share = Constant(-t);
    const __m128 low = _mm_sub_ps(_mm_sqrt_ps(_mm_mul_ps(Constant(0.5f), y)), y);
    const __m128 rootOfRest = _mm_sqrt_ps(_mm_mul_ps(Constant(0.5f), _mm_sub_ps(Constant(1.0f), y)));
    const __m128 high = _mm_sub_ps(_mm_sub_ps(Constant(1.0f), rootOfRest), y);
    return SelectLanes(below, _mm_add_ps(y, _mm_mul_ps(share, low)), _mm_add_ps(y, _mm_mul_ps(share, high)));
}

inline __m128 Shape(const ToneParams& params, __m128 u)
{
    return params.identity ? u : ClampUnit(ApplyParams(params, u));
}

// u * u * (3 - 2u), the weight of the shadow and highlight steps.
inline __m128 Weight(__m128 u)
{
    return _mm_mul_ps(_mm_mul_ps(u, u), _mm_sub_ps(Constant(3.0f), _mm_mul_ps(Constant(2.0f), u)));
}

inline __m128 ApplyShadows(__m128 y, const ToneParams& params)
{
    const __m128 u = _mm_mul_ps(Constant(2.0f), y);
    const __m128 target = _mm_mul_ps(Constant(0.5f), Shape(params, u));
    const __m128 w = SelectLanes(_mm_cmplt_ps(y, _mm_setzero_ps()), _mm_setzero_ps(), Weight(u));
    return _mm_add_ps(y, _mm_mul_ps(_mm_sub_ps(target, y), _mm_sub_ps(Constant(1.0f), w)));
}

inline __m128 ApplyHighlights(__m128 y, const ToneParams& params)
{
    const __m128 u = _mm_sub_ps(_mm_mul_ps(Constant(2.0f), y), Constant(1.0f));
    const __m128 target = _mm_add_ps(Constant(0.5f), _mm_mul_ps(Constant(0.5f), Shape(params, u)));
    const __m128 w = SelectLanes(_mm_cmpgt_ps(y, Constant(1.0f)), Constant(1.0f), Weight(u));
    return _mm_add_ps(y, _mm_mul_ps(_mm_sub_ps(target, y), w));
}

} // namespace ToneStepQuads
