#pragma once

#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/SampleScale.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

// Four float samples at a time: the steps work out every branch of a formula for all lanes and
// keep each lane's own, with the same operations as the sample-by-sample form.

// The low and the high two lanes of v widened to double, and two such halves narrowed back.
inline __m128d LowHalf(__m128 v)
{
    return _mm_cvtps_pd(v);
}

inline __m128d HighHalf(__m128 v)
{
    return _mm_cvtps_pd(_mm_movehl_ps(v, v));
}

inline __m128 Narrowed(__m128d low, __m128d high)
{
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
}

// static_cast<float>(static_cast<double>(v) * w) of four lanes, w holding the weights of the low
// two lanes and of the high two.
inline __m128 ScaledInDouble(__m128 v, __m128d low, __m128d high)
{
    return Narrowed(_mm_mul_pd(LowHalf(v), low), _mm_mul_pd(HighHalf(v), high));
}

// Four adjacent samples as SampleToUnit makes them.
inline __m128 UnitLanes(const unsigned char* p)
{
    std::int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    return _mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)), _mm_set1_ps(255.0f));
}

inline __m128 UnitLanes(const unsigned short* p)
{
    const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(words, _mm_setzero_si128())), _mm_set1_ps(3.0517578e-05f));
}

inline __m128 UnitLanes(const float* p)
{
    return _mm_loadu_ps(p);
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
    if (pixelStep == 1)
        return UnitLanes(p);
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
