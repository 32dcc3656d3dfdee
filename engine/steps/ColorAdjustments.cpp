#include "engine/steps/ColorAdjustments.h"

#include "core/host/ColorModels.h"
#include "core/parameters/ParameterGetters.h"
#include "core/support/QMColor.h"
#include "core/support/SelectLanes.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/WorkingPixelLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const PixelLayout RgbLayout = PixelLayout::Make(0, 3, false);

struct Adjustments
{
    double density = 0.0;
    double coolingWarming = 0.0;
    double masterSaturation = 0.0;
    double redSaturation = 0.0;
    double greenSaturation = 0.0;
    double blueSaturation = 0.0;
    QString warmingColour;
    QString coolingColour;
    QString filterColour;
    bool preserveBrightness = false;

    bool IsNeutral() const
    {
        return density == 0.0 && coolingWarming == 0.0 && redSaturation == 0.0 && greenSaturation == 0.0 &&
               blueSaturation == 0.0 && masterSaturation == 0.0;
    }
};

// A NaN counts as 0.
double ReadAmount(const ParameterMap& map, int key)
{
    const double value = GetDoubleParameter(map, key);
    return std::isnan(value) ? 0.0 : value;
}

Adjustments ReadAdjustments(const ParameterMap& map)
{
    Adjustments a;
    a.density = ReadAmount(map, KeyCFfd);
    a.coolingWarming = ReadAmount(map, KeyCFwa);
    a.masterSaturation = ReadAmount(map, KeyCFsb);
    a.redSaturation = ReadAmount(map, KeyCSbr);
    a.greenSaturation = ReadAmount(map, KeyCSbg);
    a.blueSaturation = ReadAmount(map, KeyCSbb);
    a.warmingColour = GetStringParameter(map, KeyCFwc);
    a.coolingColour = GetStringParameter(map, KeyCFco);
    a.filterColour = GetStringParameter(map, KeyCFfc);
    a.preserveBrightness = GetBoolParameter(map, KeyCFpb);
    return a;
}

Pixel<float> ColourToRgbFloats(const QString& text)
{
    QMColor colour;
    colour.FromText(text);
    Pixel<float> pixel(RgbLayout);
    colour.ToFloats(pixel);
    return pixel;
}

// Mixes colour into the combined filter by weight (1: none of it, 0: all of it).
void MixIntoFilter(Pixel<float>& combined, const Pixel<float>& colour, double weight)
{
    for (int k = 0; k < 3; ++k) {
        const float p = colour[k] * combined[k];
        combined[k] = p + static_cast<float>(static_cast<double>(combined[k] - p) * weight);
    }
}

Pixel<float> CombinedFilter(const Adjustments& a)
{
    const Pixel<float> filter = ColourToRgbFloats(a.filterColour);
    const Pixel<float> coolingWarming = ColourToRgbFloats(a.coolingWarming > 0.0 ? a.warmingColour : a.coolingColour);
    const double filterWeight = ClampUnit(1.0 - a.density * 0.01);
    const double coolingWarmingWeight = ClampUnit(1.0 - std::fabs(a.coolingWarming) * 0.01);
    Pixel<float> combined(RgbLayout);
    for (int k = 0; k < 3; ++k)
        combined[k] = 1.0f;
    MixIntoFilter(combined, filter, filterWeight);
    MixIntoFilter(combined, coolingWarming, coolingWarmingWeight);
    return combined;
}

float SaturationFactor(double percent)
{
    return static_cast<float>(percent) * 0.01f + 1.0f;
}

// The three pieces of the hue factor side by side, one lane each (red to green, green to blue,
// blue to red): a piece starts at the hue `from`, ends at `to`, is `width` wide and rises from
// `base` by `rise`. The fourth lane is unused.
struct HueFactorPieces
{
    __m128 from;
    __m128 to;
    __m128 width;
    __m128 base;
    __m128 rise;
    float master;
};

HueFactorPieces MakeHueFactorPieces(const Adjustments& a)
{
    const float red = SaturationFactor(a.redSaturation);
    const float green = SaturationFactor(a.greenSaturation);
    const float blue = SaturationFactor(a.blueSaturation);
    return {_mm_setr_ps(0.0f, 0.33333f, 0.66666f, 0.0f),
            _mm_setr_ps(0.33333f, 0.66666f, 1.0f, 0.0f),
            _mm_setr_ps(0.33333f, 0.33333f, 0.33334f, 1.0f),
            _mm_setr_ps(red, green, blue, 0.0f),
            _mm_setr_ps(green - red, blue - green, red - blue, 0.0f),
            SaturationFactor(a.masterSaturation)};
}

// Blends the red, green and blue factors smoothly around the hue circle. Every piece is worked
// out in its lane, each with the smoothstep s * s * ((3 - s) - s) of its share, and the hue picks
// one; the first piece's share is (h - 0) / width, which is h / width.
[[gnu::always_inline]] inline float HueFactor(float h, const HueFactorPieces& p)
{
    const __m128 hue = _mm_set1_ps(h);
    const __m128 s = _mm_div_ps(_mm_sub_ps(hue, p.from), p.width);
    const __m128 smooth = _mm_mul_ps(_mm_mul_ps(s, s), _mm_sub_ps(_mm_sub_ps(_mm_set1_ps(3.0f), s), s));
    const __m128 t = SelectLanes(_mm_cmplt_ps(hue, p.from), _mm_setzero_ps(),
                                 SelectLanes(_mm_cmpgt_ps(hue, p.to), _mm_set1_ps(1.0f), smooth));
    const __m128 pieces = _mm_add_ps(p.base, _mm_mul_ps(t, p.rise));
    const __m128 second = _mm_shuffle_ps(pieces, pieces, 1);
    const __m128 third = _mm_shuffle_ps(pieces, pieces, 2);
    const __m128 picked = SelectLanes(_mm_cmplt_ss(hue, _mm_set_ss(0.33333f)), pieces,
                                      SelectLanes(_mm_cmplt_ss(hue, _mm_set_ss(0.66666f)), second, third));
    return _mm_cvtss_f32(picked);
}

// The samples of one pixel as the per-pixel work sees them: the first sample, the first colour
// sample and the layout's colour model and channel count.
struct PixelSamples
{
    float* samples;
    float* colour;
    int layoutCode;
    int channels;
};

[[gnu::always_inline]] inline float Luminance(int layoutCode, const float* samples, const float* c)
{
    switch (layoutCode) {
    case 0:
        return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
    case 1:
        return c[2];
    case 2:
        return (0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]) * c[3];
    case 3:
        return c[0];
    case 4:
    case 500:
        return samples[0];
    default:
        return 0.0f;
    }
}

// The filter applied with the gain capped: only part of it, so that the capped gain restores
// the luminance the pixel had before.
void ApplyPartOfFilter(const float* filter, float cap, float before, float after, const PixelSamples& target)
{
    float* c = target.colour;
    const float difference = before - after;
    if (difference > 0.001f) {
        const float q = ((1.0f - 1.0f / cap) * before) / difference;
        const double w = ClampUnit(1.0 - static_cast<double>(q));
        for (int i = 0; i < target.channels; ++i) {
            const float p = filter[i] * c[i];
            c[i] = p + static_cast<float>(static_cast<double>(c[i] - p) * w);
        }
        for (int k = 0; k < 3; ++k)
            c[k] = ClampUnit(cap * c[k]);
    } else {
        for (int i = 0; i < target.channels; ++i)
            c[i] = c[i] * filter[i];
    }
}

// filter holds the RGB filter followed by zeros; scratch three samples.
[[gnu::always_inline]] inline void FilterColor(const float* filter, bool preserveBrightness, float* scratch,
                                               const PixelSamples& target)
{
    float* c = target.colour;
    if (!preserveBrightness) {
        for (int k = 0; k < target.channels; ++k)
            c[k] = c[k] * filter[k];
        return;
    }
    for (int k = 0; k < 3; ++k)
        scratch[k] = filter[k] * c[k];
    const float brightest = std::max(scratch[0], std::max(scratch[1], scratch[2]));
    const float cap = brightest > 0.6666667f ? 1.0f / brightest : 1.5f;
    const float before = Luminance(target.layoutCode, target.samples, c);
    const float after = Luminance(0, scratch, scratch);
    const float ratio = before / std::max(0.001f, after);
    if (cap >= ratio) {
        for (int k = 0; k < 3; ++k)
            c[k] = ClampUnit(scratch[k] * ratio);
        return;
    }
    ApplyPartOfFilter(filter, cap, before, after, target);
}

// The three samples go in one vector with the mean in the fourth lane. A sample that differs
// from the mean limits s to the share that takes it to 1 or 0; the others limit it to +inf, which
// std::min(s, limit) passes over. The limits apply in sample order, as ties of zeros need.
[[gnu::always_inline]] inline void Saturate(float factor, const float* source, float* destination)
{
    const float mean = ((source[0] + source[1]) + source[2]) / 3.0f;
    const __m128 c = _mm_setr_ps(source[0], source[1], source[2], mean);
    const __m128 m = _mm_set1_ps(mean);
    const __m128 above = _mm_cmpgt_ps(c, m);
    const __m128 differs = _mm_or_ps(above, _mm_cmplt_ps(c, m));
    const __m128 bound = SelectLanes(above, _mm_set1_ps(1.0f - mean), _mm_set1_ps(0.0f - mean));
    float limits[4];
    _mm_storeu_ps(limits, SelectLanes(differs, _mm_div_ps(bound, _mm_sub_ps(c, m)),
                                      _mm_set1_ps(std::numeric_limits<float>::infinity())));
    float s = factor;
    for (int k = 0; k < 3; ++k)
        s = std::min(s, limits[k]);
    const __m128 moved = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(c, m), _mm_set1_ps(s)), m);
    const __m128 clamped = ClampUnit(moved);
    float result[4];
    _mm_storeu_ps(result, clamped);
    for (int k = 0; k < 3; ++k)
        destination[k] = result[k];
}

[[gnu::always_inline]] inline void AdjustPixel(const float* filter, bool preserveBrightness,
                                               const HueFactorPieces& factors, float* scratch,
                                               const PixelSamples& pixel)
{
    FilterColor(filter, preserveBrightness, scratch, pixel);
    float* c = pixel.colour;
    float h, s, v;
    RgbToHsv(c[0], c[1], c[2], h, s, v);
    float factor = HueFactor(h, factors) * factors.master;
    if (factor < 0.0f)
        factor = 0.0f;
    Saturate(factor, c, c);
}

} // namespace

float PixelLuminance(const Pixel<float>& pixel)
{
    return Luminance(pixel.Layout().layoutCode, pixel.Samples(), &pixel.Color(0));
}

void ApplyFilterColor(const Pixel<float>& filter, bool preserveBrightness, Pixel<float>& scratch, Pixel<float>& target)
{
    const PixelLayout& layout = target.Layout();
    FilterColor(filter.Samples(), preserveBrightness, scratch.Samples(),
                {target.Samples(), &target.Color(0), layout.layoutCode, layout.channels});
}

void SaturateWithinRange(float factor, const Pixel<float>& source, Pixel<float>& destination)
{
    Saturate(factor, &source.Color(0), &destination.Color(0));
}

template <typename T>
void ApplyColorAdjustments(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working)
{
    const Adjustments a = ReadAdjustments(*context.parameters);
    if (a.IsNeutral())
        return;
    const Pixel<float> filter = CombinedFilter(a);
    const HueFactorPieces factors = MakeHueFactorPieces(a);
    float scratch[3];
    const PixelLayout layout = working.Layout();
    ForEachWorkingPixel(working, *context.abortTester, progress, [&](float* samples) {
        AdjustPixel(filter.Samples(), a.preserveBrightness, factors, scratch,
                    {samples, samples + layout.ColorStart(), layout.layoutCode, layout.channels});
    });
}

template void ApplyColorAdjustments(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorAdjustments(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorAdjustments(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
