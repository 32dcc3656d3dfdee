#pragma once

#include <immintrin.h>

// Eight-lane AVX2 helpers shared by the noise samplers. Callers are compiled for AVX2 themselves
// and run only where VectorPath::Enabled() holds.
#define VELARIX_AVX2 __attribute__((target("avx2")))

// The lattice cell of each lane as LatticeCell computes it: the floor, NaN giving 0, kept within
// +-2^30 (the float bounds are exact, so clamping before the conversion equals clamping after).
VELARIX_AVX2 inline __m256i LatticeCells(__m256 v)
{
    const __m256 limit = _mm256_set1_ps(1073741824.0f);
    const __m256 floored = _mm256_floor_ps(v);
    const __m256 clamped = _mm256_min_ps(_mm256_max_ps(floored, _mm256_sub_ps(_mm256_setzero_ps(), limit)), limit);
    return _mm256_cvttps_epi32(_mm256_and_ps(clamped, _mm256_cmp_ps(v, v, _CMP_ORD_Q)));
}

// True when every lane is finite and within +-bound.
VELARIX_AVX2 inline bool AllLanesWithin(__m256 v, float bound)
{
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
    return _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(bound), _CMP_LT_OQ)) == 0xFF;
}

// Each lane clamped to [-limit, limit] as std::clamp does: -limit below it, else limit above it,
// else the lane itself (NaN included).
VELARIX_AVX2 inline __m256 ClampedLanes(__m256 v, float limit)
{
    const __m256 high = _mm256_set1_ps(limit);
    const __m256 low = _mm256_set1_ps(-limit);
    const __m256 upper = _mm256_blendv_ps(v, high, _mm256_cmp_ps(high, v, _CMP_LT_OQ));
    return _mm256_blendv_ps(upper, low, _mm256_cmp_ps(v, low, _CMP_LT_OQ));
}

// True when every bit of the mask is set.
VELARIX_AVX2 inline bool AllLanes(__m256i mask)
{
    return _mm256_movemask_epi8(mask) == -1;
}

// True when all eight lanes lie in one lattice cell; that cell is then (cellX, cellY).
VELARIX_AVX2 inline bool SameCellInAllLanes(__m256i ix, __m256i iy, int& cellX, int& cellY)
{
    const __m256i firstX = _mm256_broadcastd_epi32(_mm256_castsi256_si128(ix));
    const __m256i firstY = _mm256_broadcastd_epi32(_mm256_castsi256_si128(iy));
    if (!AllLanes(_mm256_and_si256(_mm256_cmpeq_epi32(ix, firstX), _mm256_cmpeq_epi32(iy, firstY))))
        return false;
    cellX = _mm256_cvtsi256_si32(ix);
    cellY = _mm256_cvtsi256_si32(iy);
    return true;
}

// The pixel positions x, x + 1, .. x + 7 as floats.
VELARIX_AVX2 inline __m256 PixelColumns(int x)
{
    return _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}
