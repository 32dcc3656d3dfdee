#pragma once

#include <emmintrin.h>

// The lanes of a where mask is set, the lanes of b elsewhere: the branch-free choice of the
// four-lane pixel code, bit for bit either operand.
inline __m128 SelectLanes(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// The same for two double lanes.
inline __m128d SelectLanes(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
