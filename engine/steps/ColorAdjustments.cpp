#include "engine/steps/ColorAdjustments.h"

#include "core/host/ColorModels.h"
#include "core/parameters/ParameterGetters.h"
#include "core/render/RenderException.h"
#include "core/support/QMColor.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/ColorAdjustmentLanes.h"
#include "engine/steps/RowLoop.h"

#include <algorithm>
#include <cmath>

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

// The red, green and blue factors blended smoothly around the hue circle in three pieces (red to
// green, green to blue, blue to red), times the master factor, a negative product raised to 0. A
// piece starts at the hue from, ends at to, is width wide and rises from base by rise, with the
// smoothstep s * s * ((3 - s) - s) of its share s = (h - from) / width; below 0.33333 the first
// piece holds, below 0.66666 the second, otherwise (NaN too) the third.
float HueFactor(float h, const SaturationFactors& f)
{
    struct Piece
    {
        float from, to, width, base, rise;
    };
    const Piece p = h < 0.33333f   ? Piece {0.0f, 0.33333f, 0.33333f, f.red, f.green - f.red}
                    : h < 0.66666f ? Piece {0.33333f, 0.66666f, 0.33333f, f.green, f.blue - f.green}
                                   : Piece {0.66666f, 1.0f, 0.33334f, f.blue, f.red - f.blue};
    const float s = (h - p.from) / p.width;
    const float t = h < p.from ? 0.0f : (h > p.to ? 1.0f : s * s * ((3.0f - s) - s));
    const float factor = (p.base + t * p.rise) * f.master;
    return factor < 0.0f ? 0.0f : factor;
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

// Spreads the three colour samples c away from or towards their mean by factor, lowered so far
// that no sample leaves [0, 1]: a sample above the mean limits it to the share that takes the
// sample to 1, one below to the share that takes it to 0, in sample order, as ties of zeros need.
void Saturate(float factor, const float* source, float* destination)
{
    const float c[3] = {source[0], source[1], source[2]};
    const float mean = ((c[0] + c[1]) + c[2]) / 3.0f;
    float s = factor;
    for (float sample : c) {
        if (sample > mean)
            s = std::min(s, (1.0f - mean) / (sample - mean));
        else if (sample < mean)
            s = std::min(s, (0.0f - mean) / (sample - mean));
    }
    for (int k = 0; k < 3; ++k)
        destination[k] = ClampUnit((c[k] - mean) * s + mean);
}

// Filters the pixel, then changes its saturation by the factor of its hue.
void AdjustPixel(const float* filter, bool preserveBrightness, const SaturationFactors& factors, float* scratch,
                 const PixelSamples& pixel)
{
    FilterColor(filter, preserveBrightness, scratch, pixel);
    float* c = pixel.colour;
    float h, s, v;
    RgbToHsv(c[0], c[1], c[2], h, s, v);
    Saturate(HueFactor(h, factors), c, c);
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
    if (working.channels < 3)
        throw RenderException();
    const Adjustments a = ReadAdjustments(*context.parameters);
    if (a.IsNeutral())
        return;
    const Pixel<float> filter = CombinedFilter(a);
    const SaturationFactors factors {SaturationFactor(a.redSaturation), SaturationFactor(a.greenSaturation),
                                     SaturationFactor(a.blueSaturation), SaturationFactor(a.masterSaturation)};
    float scratch[3];
    const PixelLayout layout = working.Layout();
    const int step = working.pixelStep;
    // In lanes, the filter of three colour samples goes with the lanes, unless it keeps the
    // brightness of a colour model other than RGB; otherwise four pixels are filtered one by one,
    // then saturated in lanes.
    const bool filterLanes = layout.channels == 3 && (!a.preserveBrightness || layout.layoutCode == 0);
    const PixelRect& bounds = working.Bounds();
    ForEachRow(bounds, *context.abortTester, progress, [&](int y) {
        float* samples = working.Address(bounds.left, y);
        const auto pixel = [&](float* p) -> PixelSamples {
            return {p, p + layout.ColorStart(), layout.layoutCode, layout.channels};
        };
        if (!VectorPath::StepLanesEnabled()) {
            for (int x = bounds.left; x < bounds.right; ++x, samples += step)
                AdjustPixel(filter.Samples(), a.preserveBrightness, factors, scratch, pixel(samples));
            return;
        }
        if (filterLanes) {
            AdjustPixelLanes(a.preserveBrightness ? LaneFilter::KeepingBrightness : LaneFilter::Plain, factors,
                             filter.Samples(), samples + layout.ColorStart(), step, bounds.Width());
            return;
        }
        for (int x = bounds.left; x < bounds.right; x += 4, samples += 4 * step) {
            const int run = std::min(4, bounds.right - x);
            for (int i = 0; i < run; ++i)
                FilterColor(filter.Samples(), a.preserveBrightness, scratch, pixel(samples + i * step));
            AdjustPixelLanes(LaneFilter::None, factors, nullptr, samples + layout.ColorStart(), step, run);
        }
    });
}

template void ApplyColorAdjustments(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorAdjustments(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorAdjustments(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
