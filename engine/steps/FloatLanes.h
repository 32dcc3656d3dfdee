#pragma once

#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/SampleScale.h"

#include <emmintrin.h>

#include <type_traits>

// Four float samples at a time: the steps work out every branch of a formula for all lanes and
// keep each lane's own, with the same operations as the sample-by-sample form.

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
