#pragma once

#include "core/support/SelectLanes.h"
#include "engine/steps/FloatLanes.h"

#include <emmintrin.h>

// Four pixels at a time between red, green and blue and hue, saturation and value, with the same
// operations per lane as RgbToHsv and HsvToRgb; every branch is worked out for all lanes and each
// lane keeps its own.

// v in all four lanes.
inline __m128 Lanes4(float v)
{
    return _mm_set1_ps(v);
}

// Hue, saturation and value, or red, green and blue, of four pixels.
struct ColorLanes
{
    __m128 a;
    __m128 b;
    __m128 c;
};

// The luminance 0.299 r + 0.587 g + 0.114 b of four RGB pixels, in float.
[[gnu::always_inline]] inline __m128 LuminanceLanes(const ColorLanes& rgb)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Lanes4(0.299f), rgb.a), _mm_mul_ps(Lanes4(0.587f), rgb.b)),
                      _mm_mul_ps(Lanes4(0.114f), rgb.c));
}

// RgbToHsv of four pixels. std::max(u, w) is w > u ? w : u, which maxps(w, u) is, NaN included;
// likewise for the minimum. As floats, a value above 1e-7 in double precision is one of at least
// 1e-7f (which lies just above it), and one below it one below 1e-7f. Each lane picks its colour
// difference before the one division.
[[gnu::always_inline]] inline ColorLanes RgbToHsvLanes(const ColorLanes& rgb)
{
    const __m128 max = _mm_max_ps(rgb.c, _mm_max_ps(rgb.b, rgb.a));
    const __m128 min = _mm_min_ps(rgb.c, _mm_min_ps(rgb.b, rgb.a));
    const __m128 d = _mm_sub_ps(max, min);
    const __m128 S = SelectLanes(_mm_cmpge_ps(max, Lanes4(1e-7f)), _mm_div_ps(d, max), _mm_setzero_ps());
    const __m128 redMax = _mm_cmpeq_ps(rgb.a, max);
    const __m128 greenMax = _mm_cmpeq_ps(rgb.b, max);
    const __m128 difference = SelectLanes(redMax, _mm_sub_ps(rgb.b, rgb.c),
                                          SelectLanes(greenMax, _mm_sub_ps(rgb.c, rgb.a), _mm_sub_ps(rgb.a, rgb.b)));
    const __m128 ratio = _mm_div_ps(difference, d);
    __m128 H = SelectLanes(redMax, ratio, _mm_add_ps(ratio, SelectLanes(greenMax, Lanes4(2.0f), Lanes4(4.0f))));
    H = _mm_div_ps(H, Lanes4(6.0f));
    H = SelectLanes(_mm_cmplt_ps(H, _mm_setzero_ps()), _mm_add_ps(H, Lanes4(1.0f)), H);
    H = SelectLanes(_mm_cmplt_ps(d, Lanes4(1e-7f)), _mm_setzero_ps(), H);
    return {H, S, max};
}

// The lanes whose sector is k.
inline __m128 SectorIs(__m128i sector, int k)
{
    return _mm_castsi128_ps(_mm_cmpeq_epi32(sector, _mm_set1_epi32(k)));
}

// HsvToRgb of four pixels; a lane whose hue lies outside every sector keeps its colour from rgb.
// The sector is worked out in double precision, two lanes at a time.
inline ColorLanes HsvToRgbLanes(const ColorLanes& hsv, const ColorLanes& rgb)
{
    const __m128 h = SelectLanes(_mm_cmpeq_ps(hsv.a, Lanes4(1.0f)), _mm_setzero_ps(), hsv.a);
    const __m128d six = _mm_set1_pd(6.0);
    const __m128d low = _mm_mul_pd(LowHalf(h), six);
    const __m128d high = _mm_mul_pd(HighHalf(h), six);
    const auto inside = [](__m128d sector) {
        return _mm_castpd_ps(
            _mm_and_pd(_mm_cmpgt_pd(sector, _mm_set1_pd(-1.0)), _mm_cmplt_pd(sector, _mm_set1_pd(6.0))));
    };
    const __m128 known = _mm_shuffle_ps(inside(low), inside(high), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    const __m128 s = hsv.b;
    const __m128 v = hsv.c;
    const __m128 one = Lanes4(1.0f);
    const __m128 f = _mm_sub_ps(_mm_mul_ps(h, Lanes4(6.0f)), _mm_cvtepi32_ps(i));
    const __m128 p = _mm_mul_ps(_mm_sub_ps(one, s), v);
    const __m128 q = _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(s, f)), v);
    const __m128 t = _mm_mul_ps(v, _mm_sub_ps(one, _mm_mul_ps(s, _mm_sub_ps(one, f))));
    const __m128 r = SelectLanes(_mm_or_ps(SectorIs(i, 0), SectorIs(i, 5)), v,
                                 SelectLanes(SectorIs(i, 1), q, SelectLanes(SectorIs(i, 4), t, p)));
    const __m128 g =
        SelectLanes(SectorIs(i, 0), t,
                    SelectLanes(_mm_or_ps(SectorIs(i, 1), SectorIs(i, 2)), v, SelectLanes(SectorIs(i, 3), q, p)));
    const __m128 b =
        SelectLanes(SectorIs(i, 2), t,
                    SelectLanes(_mm_or_ps(SectorIs(i, 3), SectorIs(i, 4)), v, SelectLanes(SectorIs(i, 5), q, p)));
    return {SelectLanes(known, r, rgb.a), SelectLanes(known, g, rgb.b), SelectLanes(known, b, rgb.c)};
}

// The colours of run (at most four) pixels pixelStep floats apart from p. Four pixels of three
// floats each lie side by side in three vectors and are sorted out of them.
[[gnu::always_inline]] inline ColorLanes LoadColors(const float* p, int pixelStep, int run)
{
    if (pixelStep != 3 || run != 4)
        return {LoadLanes(p, pixelStep, run), LoadLanes(p + 1, pixelStep, run), LoadLanes(p + 2, pixelStep, run)};
    const __m128 u = _mm_loadu_ps(p);     // r0 g0 b0 r1
    const __m128 v = _mm_loadu_ps(p + 4); // g1 b1 r2 g2
    const __m128 w = _mm_loadu_ps(p + 8); // b2 r3 g3 b3
    const __m128 r = _mm_shuffle_ps(u, _mm_shuffle_ps(v, w, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
    const __m128 g = _mm_shuffle_ps(_mm_shuffle_ps(u, v, _MM_SHUFFLE(0, 0, 1, 1)),
                                    _mm_shuffle_ps(v, w, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 b = _mm_shuffle_ps(_mm_shuffle_ps(u, v, _MM_SHUFFLE(1, 1, 2, 2)),
                                    _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    return {r, g, b};
}

// Stores the colours as LoadColors reads them.
inline void StoreColors(const ColorLanes& rgb, float* p, int pixelStep, int run)
{
    if (pixelStep != 3 || run != 4) {
        StoreLanes(rgb.a, p, pixelStep, run);
        StoreLanes(rgb.b, p + 1, pixelStep, run);
        StoreLanes(rgb.c, p + 2, pixelStep, run);
        return;
    }
    const __m128 r = rgb.a;
    const __m128 g = rgb.b;
    const __m128 b = rgb.c;
    _mm_storeu_ps(p, _mm_shuffle_ps(_mm_unpacklo_ps(r, g), _mm_shuffle_ps(b, r, _MM_SHUFFLE(1, 1, 0, 0)),
                                    _MM_SHUFFLE(2, 0, 1, 0)));
    _mm_storeu_ps(p + 4, _mm_shuffle_ps(_mm_unpacklo_ps(g, b), _mm_unpackhi_ps(r, g), _MM_SHUFFLE(1, 0, 3, 2)));
    _mm_storeu_ps(p + 8, _mm_shuffle_ps(_mm_shuffle_ps(b, r, _MM_SHUFFLE(3, 3, 2, 2)), _mm_unpackhi_ps(g, b),
                                        _MM_SHUFFLE(3, 2, 2, 0)));
}
