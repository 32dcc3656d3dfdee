#include "engine/steps/ToningLanes.h"

#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/SampleScale.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <emmintrin.h>

namespace {

// What an ink's band needs beside the grey values, the same for every pixel.
struct InkShape
{
    __m128 position;
    __m128 below;     // p - 0.5
    __m128 riseStart; // 0.5 - p
    __m128 width;     // (p + 0.5) - p
    __m128 fallTop;   // where the fall ends: 1 for p below the middle, else p + 0.5
    __m128 fallWidth; // 1 - p for p below the middle, else the width
    __m128 strength;
    __m128d lightening[TonedChannels]; // 1 - the ink's colour sample
    __m128 colour[TonedChannels];
};

InkShape MakeInkShape(const ToningInk& ink)
{
    const float p = ink.position;
    const float w = (p + 0.5f) - p;
    InkShape shape;
    shape.position = _mm_set1_ps(p);
    shape.below = _mm_set1_ps(p - 0.5f);
    shape.riseStart = _mm_set1_ps(0.5f - p);
    shape.width = _mm_set1_ps(w);
    shape.fallTop = _mm_set1_ps(0.5f > p ? 1.0f : p + 0.5f);
    shape.fallWidth = _mm_set1_ps(0.5f > p ? 1.0f - p : w);
    shape.strength = _mm_set1_ps(ink.strength);
    for (int c = 0; c < TonedChannels; ++c) {
        shape.lightening[c] = _mm_set1_pd(static_cast<double>(1.0f - ink.colour[c]));
        shape.colour[c] = _mm_set1_ps(ink.colour[c]);
    }
    return shape;
}

// u * u * (3 - u - u) in every lane.
__m128 SmoothLanes(__m128 u)
{
    return _mm_mul_ps(_mm_mul_ps(u, u), _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(3.0f), u), u));
}

// InkBand of four grey values, every branch worked out and the taken one kept.
__m128 InkBandLanes(__m128 F, const InkShape& ink)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 rise = SmoothLanes(_mm_div_ps(_mm_add_ps(ink.riseStart, F), ink.width));
    const __m128 rising =
        _mm_andnot_ps(_mm_cmpgt_ps(ink.below, F), SelectLanes(_mm_cmpgt_ps(F, ink.position), one, rise));
    const __m128 fall = SmoothLanes(_mm_div_ps(_mm_sub_ps(F, ink.position), ink.fallWidth));
    const __m128 falling =
        _mm_andnot_ps(_mm_cmpgt_ps(ink.position, F), SelectLanes(_mm_cmpgt_ps(F, ink.fallTop), one, fall));
    return _mm_sub_ps(rising, falling);
}

// The ink's colour sample c lightened towards white by q = 0.8 F, q of the four lanes in two halves.
__m128 LightenedLanes(const InkShape& ink, int c, __m128d qLow, __m128d qHigh)
{
    return _mm_add_ps(ink.colour[c],
                      Narrowed(_mm_mul_pd(ink.lightening[c], qLow), _mm_mul_pd(ink.lightening[c], qHigh)));
}

// The least float f for which double(f) < 0.0001 fails: below it the inks are too weak to tone.
float WeakInkLimit()
{
    const float f = static_cast<float>(0.0001);
    return static_cast<double>(f) < 0.0001 ? std::nextafter(f, 1.0f) : f;
}

const float WeakInks = WeakInkLimit();

// The toned colour of four grey values: toned[c] holds colour sample c of the lanes.
void ToneFour(__m128 F, const InkShape& ink1, const InkShape& ink2, __m128 toned[TonedChannels])
{
    const __m128 w1 = _mm_mul_ps(InkBandLanes(F, ink1), ink1.strength);
    const __m128 w2 = _mm_mul_ps(InkBandLanes(F, ink2), ink2.strength);
    const __m128 K = _mm_add_ps(w2, w1);
    const __m128 N = _mm_min_ps(K, _mm_set1_ps(1.0f));          // 1 > K ? K : 1
    const __m128 weak = _mm_cmplt_ps(N, _mm_set1_ps(WeakInks)); // these lanes keep the grey value
    const __m128 M = _mm_div_ps(w1, K);
    const __m128d scale = _mm_set1_pd(0.8);
    const __m128d qLow = _mm_mul_pd(LowHalf(F), scale);
    const __m128d qHigh = _mm_mul_pd(HighHalf(F), scale);
    for (int c = 0; c < TonedChannels; ++c) {
        const __m128 light1 = LightenedLanes(ink1, c, qLow, qHigh);
        const __m128 light2 = LightenedLanes(ink2, c, qLow, qHigh);
        const __m128 mixed = _mm_mul_ps(M, _mm_sub_ps(light1, light2));
        const __m128 x = _mm_add_ps(F, _mm_mul_ps(N, _mm_add_ps(_mm_sub_ps(light2, F), mixed)));
        toned[c] = SelectLanes(weak, F, x);
    }
}

// BlendSample of run samples (one channel of run pixels, step apart) towards the lanes of x.
template <typename T>
void BlendLanes(T* out, int step, int run, __m128 x, __m128 a)
{
    const __m128 s = LoadLanes(out, step, run);
    const __m128 blended = _mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(x, s), a));
    if constexpr (std::is_floating_point_v<T>) {
        StoreLanes(blended, out, step, run);
    } else {
        const __m128 scaled = _mm_mul_ps(ClampUnit(blended), _mm_set1_ps(static_cast<float>(FullScale<T>)));
        alignas(16) int truncated[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(truncated), _mm_cvttps_epi32(scaled));
        for (int i = 0; i < run; ++i)
            out[i * step] = static_cast<T>(truncated[i]);
    }
}

} // namespace

template <typename T>
void ToneLanes(const ToningInk& ink1, const ToningInk& ink2, const float* grey, int greyStep, T* out, int step,
               int channels, int count, float a)
{
    const InkShape shape1 = MakeInkShape(ink1);
    const InkShape shape2 = MakeInkShape(ink2);
    const __m128 intensity = _mm_set1_ps(a);
    for (int i = 0; i < count; i += 4) {
        const int run = std::min(4, count - i);
        __m128 toned[TonedChannels];
        ToneFour(LoadLanes(grey + i * greyStep, greyStep, run), shape1, shape2, toned);
        T* pixel = out + i * step;
        for (int c = 0; c < channels; ++c)
            BlendLanes(pixel + c, step, run, toned[c], intensity);
    }
}

template void ToneLanes(const ToningInk&, const ToningInk&, const float*, int, unsigned char*, int, int, int, float);
template void ToneLanes(const ToningInk&, const ToningInk&, const float*, int, unsigned short*, int, int, int, float);
template void ToneLanes(const ToningInk&, const ToningInk&, const float*, int, float*, int, int, int, float);
