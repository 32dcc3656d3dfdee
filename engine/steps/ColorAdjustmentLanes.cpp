#include "engine/steps/ColorAdjustmentLanes.h"

#include "core/support/SelectLanes.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/HsvLanes.h"

#include <algorithm>
#include <limits>

#include <emmintrin.h>

namespace {

// One quantity of the three hue pieces below, ready for the lanes: the third piece's value in all
// four lanes and the bits that change from it to the second piece's and from that to the first's.
struct PieceLanes
{
    __m128 third;
    __m128 toSecond;
    __m128 toFirst;
};

PieceLanes MakePieceLanes(float first, float second, float third)
{
    const __m128 thirdLanes = Lanes4(third);
    const __m128 secondLanes = Lanes4(second);
    return {thirdLanes, _mm_xor_ps(thirdLanes, secondLanes), _mm_xor_ps(secondLanes, Lanes4(first))};
}

// The hue factor blends the red, green and blue factors smoothly around the hue circle in three
// pieces (red to green, green to blue, blue to red): a piece starts at the hue `from`, ends at `to`,
// is `width` wide and rises from `base` by `rise`.
struct HueFactorPieces
{
    PieceLanes from;
    PieceLanes to;
    PieceLanes width;
    PieceLanes base;
    PieceLanes rise;
    __m128 master;
};

HueFactorPieces MakeHueFactorPieces(const SaturationFactors& f)
{
    return {MakePieceLanes(0.0f, 0.33333f, 0.66666f),
            MakePieceLanes(0.33333f, 0.66666f, 1.0f),
            MakePieceLanes(0.33333f, 0.33333f, 0.33334f),
            MakePieceLanes(f.red, f.green, f.blue),
            MakePieceLanes(f.green - f.red, f.blue - f.green, f.red - f.blue),
            Lanes4(f.master)};
}

// The piece of the hue circle each lane's hue falls in: below 0.33333 the first, below 0.66666
// the second, otherwise (NaN too) the third.
struct HuePieces
{
    explicit HuePieces(__m128 hue)
        : first(_mm_cmplt_ps(hue, Lanes4(0.33333f)))
        , second(_mm_cmplt_ps(hue, Lanes4(0.66666f)))
    {
    }

    // The value of quantity q of each lane's piece. A hue in the first piece lies below 0.66666
    // as well, so it takes both bit changes.
    [[gnu::always_inline]] __m128 Of(const PieceLanes& q) const
    {
        return _mm_xor_ps(q.third, _mm_xor_ps(_mm_and_ps(second, q.toSecond), _mm_and_ps(first, q.toFirst)));
    }

    __m128 first;
    __m128 second;
};

// The hue factors of four hues times the master factor, negatives raised to 0. Each lane picks
// its piece's operands first, then works out the smoothstep s * s * ((3 - s) - s) of its share
// (h - from) / width, 0 before the piece and 1 after it; the first piece's share is
// (h - 0) / width, which is h / width.
[[gnu::always_inline]] inline __m128 HueFactorLanes(__m128 hue, const HueFactorPieces& p)
{
    const HuePieces pieces(hue);
    const __m128 from = pieces.Of(p.from);
    const __m128 s = _mm_div_ps(_mm_sub_ps(hue, from), pieces.Of(p.width));
    const __m128 smooth = _mm_mul_ps(_mm_mul_ps(s, s), _mm_sub_ps(_mm_sub_ps(Lanes4(3.0f), s), s));
    const __m128 t =
        _mm_andnot_ps(_mm_cmplt_ps(hue, from), SelectLanes(_mm_cmpgt_ps(hue, pieces.Of(p.to)), Lanes4(1.0f), smooth));
    const __m128 factor = _mm_mul_ps(_mm_add_ps(pieces.Of(p.base), _mm_mul_ps(t, pieces.Of(p.rise))), p.master);
    return _mm_andnot_ps(_mm_cmplt_ps(factor, _mm_setzero_ps()), factor);
}

// The share of the way from the mean m to sample c that takes c to 1 or 0; +inf where c equals
// m (or either is NaN), which std::min(s, limit) passes over.
[[gnu::always_inline]] inline __m128 SaturationLimit(__m128 c, __m128 m)
{
    const __m128 above = _mm_cmpgt_ps(c, m);
    const __m128 differs = _mm_or_ps(above, _mm_cmplt_ps(c, m));
    const __m128 bound = SelectLanes(above, _mm_sub_ps(Lanes4(1.0f), m), _mm_sub_ps(_mm_setzero_ps(), m));
    return SelectLanes(differs, _mm_div_ps(bound, _mm_sub_ps(c, m)), Lanes4(std::numeric_limits<float>::infinity()));
}

// The colours of four pixels spread from their means by factor, each lane's factor lowered
// (std::min(s, limit) being minps(limit, s)) in sample order, as ties of zeros need, so far that
// no sample leaves [0, 1].
[[gnu::always_inline]] inline ColorLanes SaturateLanes(__m128 factor, const ColorLanes& c)
{
    const __m128 m = _mm_div_ps(_mm_add_ps(_mm_add_ps(c.a, c.b), c.c), Lanes4(3.0f));
    __m128 s = _mm_min_ps(SaturationLimit(c.a, m), factor);
    s = _mm_min_ps(SaturationLimit(c.b, m), s);
    s = _mm_min_ps(SaturationLimit(c.c, m), s);
    const auto moved = [&](__m128 sample) { return ClampUnit(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(sample, m), s), m)); };
    return {moved(c.a), moved(c.b), moved(c.c)};
}

// ApplyPartOfFilter of four RGB pixels c filtered into p = filter * c, the lanes whose luminance
// falls by more than 0.001 filtered in part, the others fully.
[[gnu::always_inline]] inline ColorLanes PartOfFilterLanes(const ColorLanes& f, const ColorLanes& c,
                                                           const ColorLanes& p, __m128 cap, __m128 before, __m128 after)
{
    const __m128 difference = _mm_sub_ps(before, after);
    const __m128 q =
        _mm_div_ps(_mm_mul_ps(_mm_sub_ps(Lanes4(1.0f), _mm_div_ps(Lanes4(1.0f), cap)), before), difference);
    const __m128d wLow = ClampUnit(_mm_sub_pd(_mm_set1_pd(1.0), LowHalf(q)));
    const __m128d wHigh = ClampUnit(_mm_sub_pd(_mm_set1_pd(1.0), HighHalf(q)));
    const __m128 partly = _mm_cmpgt_ps(difference, Lanes4(0.001f));
    const auto sample = [&](__m128 fk, __m128 ck, __m128 pk) {
        const __m128 mixed = _mm_add_ps(pk, ScaledInDouble(_mm_sub_ps(ck, pk), wLow, wHigh));
        return SelectLanes(partly, ClampUnit(_mm_mul_ps(cap, mixed)), _mm_mul_ps(ck, fk));
    };
    return {sample(f.a, c.a, p.a), sample(f.b, c.b, p.b), sample(f.c, c.c, p.c)};
}

// FilterColor of four RGB pixels with the brightness kept: each lane keeps the way its own gain
// cap and luminance ratio choose; the partial filter is worked out only when a lane takes it.
[[gnu::always_inline]] inline ColorLanes FilterKeepingBrightnessLanes(const ColorLanes& f, const ColorLanes& c)
{
    const ColorLanes scratch {_mm_mul_ps(f.a, c.a), _mm_mul_ps(f.b, c.b), _mm_mul_ps(f.c, c.c)};
    const __m128 brightest = _mm_max_ps(_mm_max_ps(scratch.c, scratch.b), scratch.a);
    const __m128 cap =
        SelectLanes(_mm_cmpgt_ps(brightest, Lanes4(0.6666667f)), _mm_div_ps(Lanes4(1.0f), brightest), Lanes4(1.5f));
    const __m128 before = LuminanceLanes(c);
    const __m128 after = LuminanceLanes(scratch);
    const __m128 ratio = _mm_div_ps(before, _mm_max_ps(after, Lanes4(0.001f)));
    const __m128 whole = _mm_cmpge_ps(cap, ratio);
    const auto kept = [&](__m128 sk) { return ClampUnit(_mm_mul_ps(sk, ratio)); };
    if (_mm_movemask_ps(whole) == 0xF)
        return {kept(scratch.a), kept(scratch.b), kept(scratch.c)};
    const ColorLanes part = PartOfFilterLanes(f, c, scratch, cap, before, after);
    return {SelectLanes(whole, kept(scratch.a), part.a), SelectLanes(whole, kept(scratch.b), part.b),
            SelectLanes(whole, kept(scratch.c), part.c)};
}

// Filters the colours of run (at most four) pixels whose colours lie pixelStep floats apart from
// colour as Mode says, then changes their saturation by their hue factors.
template <LaneFilter Mode>
[[gnu::always_inline]] inline void AdjustPixels(const HueFactorPieces& factors, const float* filter, float* colour,
                                                int pixelStep, int run)
{
    ColorLanes rgb = LoadColors(colour, pixelStep, run);
    if constexpr (Mode != LaneFilter::None) {
        const ColorLanes f {Lanes4(filter[0]), Lanes4(filter[1]), Lanes4(filter[2])};
        if constexpr (Mode == LaneFilter::KeepingBrightness)
            rgb = FilterKeepingBrightnessLanes(f, rgb);
        else
            rgb = {_mm_mul_ps(rgb.a, f.a), _mm_mul_ps(rgb.b, f.b), _mm_mul_ps(rgb.c, f.c)};
    }
    const __m128 factor = HueFactorLanes(RgbToHsvLanes(rgb).a, factors);
    StoreColors(SaturateLanes(factor, rgb), colour, pixelStep, run);
}

// AdjustPixels along a row of width pixels of three colour samples each, four at a time.
template <LaneFilter Mode>
void AdjustRow(const HueFactorPieces& factors, const float* filter, float* colour, int pixelStep, int width)
{
    for (int x = 0; x < width; x += 4, colour += 4 * pixelStep)
        AdjustPixels<Mode>(factors, filter, colour, pixelStep, std::min(4, width - x));
}

} // namespace

void AdjustPixelLanes(LaneFilter mode, const SaturationFactors& factors, const float* filter, float* colour,
                      int pixelStep, int count)
{
    const HueFactorPieces pieces = MakeHueFactorPieces(factors);
    switch (mode) {
    case LaneFilter::None:
        AdjustRow<LaneFilter::None>(pieces, filter, colour, pixelStep, count);
        break;
    case LaneFilter::Plain:
        AdjustRow<LaneFilter::Plain>(pieces, filter, colour, pixelStep, count);
        break;
    case LaneFilter::KeepingBrightness:
        AdjustRow<LaneFilter::KeepingBrightness>(pieces, filter, colour, pixelStep, count);
        break;
    }
}
