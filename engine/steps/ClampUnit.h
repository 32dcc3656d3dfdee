#pragma once

#include <emmintrin.h>

#include <algorithm>

// Below 0 gives 0, otherwise at most 1, as the film steps clamp their samples; NaN gives 0.
template <typename Number>
Number ClampUnit(Number v)
{
    return v > Number(0) ? std::min(Number(1), v) : Number(0);
}

// The same on four samples: minps(v, 1) gives v below 1 and 1 otherwise, as std::min(1, v) does,
// and the mask of v > 0 makes NaN, zeros and negatives +0.
inline __m128 ClampUnit(__m128 v)
{
    return _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), _mm_min_ps(v, _mm_set1_ps(1.0f)));
}

// The same on two double samples.
inline __m128d ClampUnit(__m128d v)
{
    return _mm_and_pd(_mm_cmpgt_pd(v, _mm_setzero_pd()), _mm_min_pd(v, _mm_set1_pd(1.0)));
}
