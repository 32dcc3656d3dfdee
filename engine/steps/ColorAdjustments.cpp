#include "engine/steps/ColorAdjustments.h"

#include "core/host/ColorModels.h"
#include "core/parameters/ParameterGetters.h"
#include "core/support/QMColor.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/WorkingPixelLoop.h"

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

struct SaturationFactors
{
    float red;
    float green;
    float blue;
    float master;
};

float SaturationFactor(double percent)
{
    return static_cast<float>(percent) * 0.01f + 1.0f;
}

float Smoothstep(float s)
{
    return s * s * ((3.0f - s) - s);
}

// Blends the red, green and blue factors smoothly around the hue circle.
float HueFactor(float h, const SaturationFactors& s)
{
    if (h < 0.33333f) {
        const float t = h < 0.0f ? 0.0f : (h > 0.33333f ? 1.0f : Smoothstep(h / 0.33333f));
        return s.red + t * (s.green - s.red);
    }
    if (h < 0.66666f) {
        const float t = h < 0.33333f ? 0.0f : (h > 0.66666f ? 1.0f : Smoothstep((h - 0.33333f) / 0.33333f));
        return s.green + t * (s.blue - s.green);
    }
    const float t = h < 0.66666f ? 0.0f : (h > 1.0f ? 1.0f : Smoothstep((h - 0.66666f) / 0.33334f));
    return s.blue + t * (s.red - s.blue);
}

void AdjustPixel(const Pixel<float>& filter, bool preserveBrightness, const SaturationFactors& factors,
                 Pixel<float>& scratch, Pixel<float>& pixel)
{
    ApplyFilterColor(filter, preserveBrightness, scratch, pixel);
    float h, s, v;
    RgbToHsv(pixel.Color(0), pixel.Color(1), pixel.Color(2), h, s, v);
    float factor = HueFactor(h, factors) * factors.master;
    if (factor < 0.0f)
        factor = 0.0f;
    SaturateWithinRange(factor, pixel, pixel);
}

// The filter applied with the gain capped: only part of it, so that the capped gain restores
// the luminance the pixel had before.
void ApplyPartOfFilter(const Pixel<float>& filter, float cap, float before, float after, Pixel<float>& target)
{
    const float difference = before - after;
    const int n = target.Layout().channels;
    if (difference > 0.001f) {
        const float q = ((1.0f - 1.0f / cap) * before) / difference;
        const double w = ClampUnit(1.0 - static_cast<double>(q));
        for (int i = 0; i < n; ++i) {
            float& sample = target.Color(i);
            const float p = filter[i] * sample;
            sample = p + static_cast<float>(static_cast<double>(sample - p) * w);
        }
        for (int k = 0; k < 3; ++k)
            target.Color(k) = ClampUnit(cap * target.Color(k));
    } else {
        for (int i = 0; i < n; ++i)
            target.Color(i) = target.Color(i) * filter[i];
    }
}

} // namespace

float PixelLuminance(const Pixel<float>& pixel)
{
    switch (pixel.Layout().layoutCode) {
    case 0:
        return 0.299f * pixel.Color(0) + 0.587f * pixel.Color(1) + 0.114f * pixel.Color(2);
    case 1:
        return pixel.Color(2);
    case 2:
        return (0.299f * pixel.Color(0) + 0.587f * pixel.Color(1) + 0.114f * pixel.Color(2)) * pixel.Color(3);
    case 3:
        return pixel.Color(0);
    case 4:
    case 500:
        return pixel[0];
    default:
        return 0.0f;
    }
}

void ApplyFilterColor(const Pixel<float>& filter, bool preserveBrightness, Pixel<float>& scratch, Pixel<float>& target)
{
    if (!preserveBrightness) {
        for (int k = 0; k < target.Layout().channels; ++k)
            target.Color(k) = target.Color(k) * filter[k];
        return;
    }
    for (int k = 0; k < 3; ++k)
        scratch[k] = filter[k] * target.Color(k);
    const float brightest = std::max(scratch[0], std::max(scratch[1], scratch[2]));
    const float cap = brightest > 0.6666667f ? 1.0f / brightest : 1.5f;
    const float before = PixelLuminance(target);
    const float after = PixelLuminance(scratch);
    const float ratio = before / std::max(0.001f, after);
    if (cap >= ratio) {
        for (int k = 0; k < 3; ++k)
            target.Color(k) = ClampUnit(scratch[k] * ratio);
        return;
    }
    ApplyPartOfFilter(filter, cap, before, after, target);
}

void SaturateWithinRange(float factor, const Pixel<float>& source, Pixel<float>& destination)
{
    const float c[3] = {source.Color(0), source.Color(1), source.Color(2)};
    const float mean = ((c[0] + c[1]) + c[2]) / 3.0f;
    float s = factor;
    for (float sample : c) {
        if (sample > mean)
            s = std::min(s, (1.0f - mean) / (sample - mean));
        else if (sample < mean)
            s = std::min(s, (0.0f - mean) / (sample - mean));
    }
    for (int k = 0; k < 3; ++k)
        destination.Color(k) = ClampUnit((c[k] - mean) * s + mean);
}

template <typename T>
void ApplyColorAdjustments(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working)
{
    const Adjustments a = ReadAdjustments(*context.parameters);
    if (a.IsNeutral())
        return;
    const Pixel<float> filter = CombinedFilter(a);
    const SaturationFactors factors {SaturationFactor(a.redSaturation), SaturationFactor(a.greenSaturation),
                                     SaturationFactor(a.blueSaturation), SaturationFactor(a.masterSaturation)};
    Pixel<float> scratch(RgbLayout);
    ForEachWorkingPixel(working, *context.abortTester, progress, [&](Pixel<float>& pixel) {
        AdjustPixel(filter, a.preserveBrightness, factors, scratch, pixel);
    });
}

template void ApplyColorAdjustments(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorAdjustments(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&);
template void ApplyColorAdjustments(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
