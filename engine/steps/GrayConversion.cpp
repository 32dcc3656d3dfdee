#include "engine/steps/GrayConversion.h"

#include "core/host/ColorModels.h"
#include "core/parameters/ParameterGetters.h"
#include "core/support/QMColor.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/GrayMix.h"
#include "engine/steps/GrayMixLanes.h"
#include "engine/steps/RowLoop.h"
#include "engine/steps/SampleScale.h"

#include <QStringList>

namespace {

// The factor of one hue band: 1 + sign x d x a x e, d = 1 - 4 x^2 with x running from -0.5 to 0.5
// across the band, clamped to [0, 1], and e the saturation, both through the contrast curve unless
// it is the identity; 1 outside the band.
float BandFactor(float h, float s, float start, float end, float width, float signedContrast, const GrayMix& mix)
{
    if (!(start <= h && h <= end))
        return 1.0f;
    const float x = (h - start) / width - 0.5f;
    float d = ClampUnit(1.0f - 4.0f * x * x);
    float e = s;
    if (!mix.curve.IsIdentity()) {
        d = mix.curve(d);
        e = mix.curve(s);
    }
    return 1.0f + d * signedContrast * e;
}

// The grey value of a pixel: the channel mix, modulated by colour contrast and clamped. Hue and
// saturation are worked out in double.
float MixToGray(float R, float G, float B, const GrayMix& mix)
{
    double hd = 0.0, sd = 0.0, vd = 0.0;
    RgbToHsv(static_cast<double>(R), static_cast<double>(G), static_cast<double>(B), hd, sd, vd);
    const float h = static_cast<float>(hd);
    const float s = static_cast<float>(sd);
    const float a = mix.contrast;
    const float f1 = BandFactor(h, s, 0.4583f, 0.75f, 0.2917f, -a, mix);  // blue
    const float f2 = BandFactor(h, s, 0.15f, 0.5f, 0.35f, 2.0f * a, mix); // yellow-green
    return ClampUnit(f1 * f2 * ((R * mix.r + G * mix.g) + B * mix.b));
}

// The grey value of a pixel whose colour samples start at pixel: the first of them taken as it is,
// or the mix of the three.
template <typename T>
float GreyValue(const GrayMix& mix, bool firstSampleOnly, const T* pixel)
{
    if (firstSampleOnly)
        return SampleToUnit(pixel[0]);
    return MixToGray(SampleToUnit(pixel[0]), SampleToUnit(pixel[1]), SampleToUnit(pixel[2]), mix);
}

GrayMix ReadGrayMix(const ParameterMap& map)
{
    ChannelMixerValues mixer;
    ParseChannelMixer(mixer, GetStringParameter(map, KeyBWcm));
    GrayMix mix;
    mix.r = static_cast<float>(mixer.red) * 0.01f;
    mix.g = static_cast<float>(mixer.green) * 0.01f;
    mix.b = static_cast<float>(mixer.blue) * 0.01f;
    mix.contrast = static_cast<float>(GetDoubleParameter(map, KeyIRco)) * 0.01f;
    mix.curve = ContrastCurve(0.1f * mix.contrast + 0.5f);
    return mix;
}

} // namespace

void ParseChannelMixer(ChannelMixerValues& values, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 4)
        return;
    values.red = parts[0].toDouble();
    values.green = parts[1].toDouble();
    values.blue = parts[2].toDouble();
    values.equalize = parts[3] != QLatin1String("0");
}

template <typename T>
void ConvertToGray(const RenderContext<T>& context, ProgressUpdateSink* progress, const PixelLayout& destinationLayout,
                   Image<float>& working)
{
    const Image<T>& source = *context.sourceTile;
    const PixelRect rect = working.Bounds().Intersected(source.Bounds());
    const GrayMix mix = ReadGrayMix(*context.parameters);
    const bool grey = destinationLayout.layoutCode == QMColor::Gray;
    const int colour = source.Layout().ColorStart();
    const int sourceAlpha = source.Layout().AlphaIndex();
    const bool alpha = working.hasAlpha && source.hasAlpha;

    const int step = source.pixelStep;
    const int greyStep = working.pixelStep;

    ForEachRow(rect, *context.abortTester, progress, [&](int y) {
        const T* in = source.Address(rect.left, y);
        float* out = working.Address(rect.left, y);
        if (VectorPath::StepLanesEnabled())
            GreyValueLanes(mix, grey, in + colour, step, out, greyStep, rect.Width());
        else
            for (int x = 0; x < rect.Width(); ++x)
                out[x * greyStep] = GreyValue(mix, grey, in + x * step + colour);
        if (alpha)
            for (int x = 0; x < rect.Width(); ++x)
                out[x * greyStep + 1] = SampleToUnit(in[x * step + sourceAlpha]);
    });
}

template void ConvertToGray(const RenderContext<unsigned char>&, ProgressUpdateSink*, const PixelLayout&,
                            Image<float>&);
template void ConvertToGray(const RenderContext<unsigned short>&, ProgressUpdateSink*, const PixelLayout&,
                            Image<float>&);
template void ConvertToGray(const RenderContext<float>&, ProgressUpdateSink*, const PixelLayout&, Image<float>&);
