#pragma once

#include "engine/steps/SampleScale.h"

#include <emmintrin.h>

#include <type_traits>

// Four float samples at a time: the steps work out every branch of a formula for all lanes and
// keep each lane's own, with the same operations as the sample-by-sample form.

// a in the lanes where mask is set, otherwise b.
inline __m128 SelectLanes(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// The same for two double lanes.
inline __m128d SelectLanes(__m128d mask, __m128d a, __m128d b)
{
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// ClampUnit of every lane: below 0 or NaN gives 0, otherwise at most 1.
inline __m128 ClampUnitLanes(__m128 v)
{
    return _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), _mm_min_ps(v, _mm_set1_ps(1.0f)));
}

// The working-image values of run samples (at most four) pixelStep apart from p: 8-bit and 16-bit
// samples as SampleToUnit makes them, float samples unchanged. Lanes past the run are 0.
template <typename T>
__m128 LoadPartialLanes(const T* p, int pixelStep, int run)
{
    float v[4] = {};
    for (int i = 0; i < run; ++i)
        v[i] = SampleToUnit(p[i * pixelStep]);
    return _mm_loadu_ps(v);
}

// The same for any run; whole runs are put together in registers, as four stores read back at
// once would wait.
template <typename T>
inline __m128 LoadLanes(const T* p, int pixelStep, int run)
{
    if (run < 4)
        return LoadPartialLanes(p, pixelStep, run);
    if constexpr (std::is_same_v<T, float>) {
        if (pixelStep == 1)
            return _mm_loadu_ps(p);
    }
    return _mm_setr_ps(SampleToUnit(p[0]), SampleToUnit(p[pixelStep]), SampleToUnit(p[2 * pixelStep]),
                       SampleToUnit(p[3 * pixelStep]));
}

// Stores the first run lanes of v as the first sample of run pixels pixelStep floats apart from p.
inline void StoreLanes(__m128 v, float* p, int pixelStep, int run)
{
    if (pixelStep == 1 && run == 4) {
        _mm_storeu_ps(p, v);
        return;
    }
    float lanes[4];
    _mm_storeu_ps(lanes, v);
    for (int i = 0; i < run; ++i)
        p[i * pixelStep] = lanes[i];
}
