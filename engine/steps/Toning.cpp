#include "engine/steps/Toning.h"

#include "core/parameters/ParameterGetters.h"
#include "core/support/QMColor.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/FilmTileTransfer.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/RowLoop.h"
#include "engine/steps/SampleScale.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {

constexpr int TonedChannels = 3;

float Smooth(float u)
{
    return u * u * (3.0f - u - u);
}

struct Ink
{
    float colour[4] = {};
    float strength = 0.0f;
    float position = 0.0f;
};

float Percent(const ParameterMap& map, int key)
{
    return static_cast<float>(GetDoubleParameter(map, key)) * 0.01f;
}

Ink ReadInk(const ParameterMap& map, int colourKey, int strengthKey, int positionKey, const PixelLayout& layout)
{
    QMColor colour;
    colour.FromText(GetStringParameter(map, colourKey));
    Pixel<float> converted(PixelLayout::Make(layout.layoutCode, std::min(layout.channels, 4), false));
    colour.ToFloats(converted);
    Ink ink;
    std::copy(converted.Samples(), converted.Samples() + 4, ink.colour);
    ink.strength = Percent(map, strengthKey);
    ink.position = Percent(map, positionKey);
    return ink;
}

template <typename T>
void StoreGrey(const PixelRect& rect, const AbortTester& abortTester, ProgressUpdateSink* progress,
               const Image<float>& working, Image<T>& destination, float a)
{
    const int grey = destination.Layout().ColorStart();
    ForEachRow(rect, abortTester, progress, [&](int y) {
        const float* in = working.Address(rect.left, y);
        T* out = destination.Address(rect.left, y) + grey;
        for (int x = rect.left; x < rect.right; ++x, in += working.pixelStep, out += destination.pixelStep)
            *out = BlendSample(*out, in[0], a);
    });
}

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

InkShape MakeInkShape(const Ink& ink)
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
void ToneLanes(__m128 F, const InkShape& ink1, const InkShape& ink2, __m128 toned[TonedChannels])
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

// Tones the pixels of rect and blends them into destination, four pixels at a time.
template <typename T>
void StoreToned(const ParameterMap& map, const PixelRect& rect, const AbortTester& abortTester,
                ProgressUpdateSink* progress, const Image<float>& working, Image<T>& destination, float a)
{
    const PixelLayout layout = destination.Layout();
    const InkShape ink1 = MakeInkShape(ReadInk(map, KeyBW1c, KeyBW1s, KeyBW1p, layout));
    const InkShape ink2 = MakeInkShape(ReadInk(map, KeyBW2c, KeyBW2s, KeyBW2p, layout));
    const int first = layout.ColorStart();
    const int channels = std::min(layout.channels, TonedChannels);
    const int greyStep = working.pixelStep;
    const int step = destination.pixelStep;
    const __m128 intensity = _mm_set1_ps(a);

    ForEachRow(rect, abortTester, progress, [&](int y) {
        const float* in = working.Address(rect.left, y);
        T* out = destination.Address(rect.left, y) + first;
        for (int x = rect.left; x < rect.right; x += 4) {
            const int run = std::min(4, rect.right - x);
            __m128 toned[TonedChannels];
            ToneLanes(LoadLanes(in + (x - rect.left) * greyStep, greyStep, run), ink1, ink2, toned);
            T* pixel = out + (x - rect.left) * step;
            for (int c = 0; c < channels; ++c)
                BlendLanes(pixel + c, step, run, toned[c], intensity);
        }
    });
}

} // namespace

float InkBand(float F, float p)
{
    const float w = (p + 0.5f) - p;
    float rising = 0.0f;
    if (!(p - 0.5f > F))
        rising = F > p ? 1.0f : Smooth(((0.5f - p) + F) / w);
    float falling = 0.0f;
    if (!(p > F)) {
        if (0.5f > p)
            falling = F > 1.0f ? 1.0f : Smooth((F - p) / (1.0f - p));
        else
            falling = F > p + 0.5f ? 1.0f : Smooth((F - p) / w);
    }
    return rising - falling;
}

template <typename T>
void ApplyToning(const RenderContext<T>& context, ProgressUpdateSink* progress, const Image<float>& working,
                 Image<T>& destination)
{
    const ParameterMap& map = *context.parameters;
    const float a = OutputIntensity(map, context.hostAppliesIntensity);
    const PixelRect rect = destination.Bounds().Intersected(working.Bounds());
    if (destination.layoutCode == QMColor::Gray)
        StoreGrey(rect, *context.abortTester, progress, working, destination, a);
    else
        StoreToned(map, rect, *context.abortTester, progress, working, destination, a);
}

template void ApplyToning(const RenderContext<unsigned char>&, ProgressUpdateSink*, const Image<float>&,
                          Image<unsigned char>&);
template void ApplyToning(const RenderContext<unsigned short>&, ProgressUpdateSink*, const Image<float>&,
                          Image<unsigned short>&);
template void ApplyToning(const RenderContext<float>&, ProgressUpdateSink*, const Image<float>&, Image<float>&);
