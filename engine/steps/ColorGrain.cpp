#include "engine/steps/ColorGrain.h"

#include "core/host/ColorModels.h"
#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/render/ProgressUpdateSink.h"
#include "core/support/RandomGenerator.h"
#include "engine/noise/ColorGrainField.h"
#include "engine/noise/ColorGrainSampler.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FocusMargin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// 0 below e, 1 above e + 0.5, a smooth step between.
float Step(float v, float e)
{
    if (v < e)
        return 0.0f;
    if (v > e + 0.5f)
        return 1.0f;
    const float t = 2.0f * (v - e);
    return t * t * (3.0f - t - t);
}

// Everything one call derives from its parameters.
struct GrainSettings
{
    float cellSize = 1.0f;
    float shadowAmount = 0.0f;
    float midtoneAmount = 0.0f;
    float highlightAmount = 0.0f;
    float hueGain = 0.0f;
    float saturationGain = 0.0f;
    float brightnessGain = 0.0f;
    bool linearCurve = true;
    float A = 0.0f;
    float B = 0.0f;

    GrainSettings(const ParameterMap& parameters, double scale, const PixelRect& hostImageBounds)
    {
        const float push = static_cast<float>(GetDoubleParameter(parameters, KeyBWpu) / 3.0);
        const float size = PushedGrainSize(parameters, hostImageBounds) / static_cast<float>(scale);
        const float subPixel = std::min(1.0f, size);
        cellSize = std::max(size, 1.0f);
        const float strength = static_cast<float>(GetDoubleParameter(parameters, KeyCGst) * 0.01);
        const auto amount = [&](int key) {
            const float tone = static_cast<float>(GetDoubleParameter(parameters, key) * 0.01);
            return strength * subPixel * ClampUnit(tone + push * 0.2f);
        };
        shadowAmount = amount(KeyCGsh);
        midtoneAmount = amount(KeyCGmi);
        highlightAmount = amount(KeyCGhi);

        const float variation = static_cast<float>(GetIntParameter(parameters, KeyCGgc) * 0.01);
        hueGain = 0.4f * variation;
        saturationGain = variation * 0.8f;
        const float roughness =
            ClampUnit(static_cast<float>(GetDoubleParameter(parameters, KeyCGgo) * 0.01) + push * 0.30000001f);
        brightnessGain = 0.30000001f / ((roughness * 0.29999998f + 0.34999999f) * 2.0f);
        const float t = roughness * 0.60000002f + 0.2f;
        linearCurve = std::abs(t - 0.5f) < 1e-5f;
        if (!linearCurve) {
            A = (t * 0.5f) / (t - 0.5f);
            B = (0.0f - (1.0f - A)) * A;
        }
    }

    bool IsNeutral() const { return shadowAmount == 0.0f && midtoneAmount == 0.0f && highlightAmount == 0.0f; }

    // The grain amplitude of a tone V.
    float ToneAmplitude(float V) const
    {
        const float shadow = Step(V, -0.5f) - Step(V, 0.0f);
        const float midtone = Step(V, 0.0f) - Step(V, 0.5f);
        const float highlight = Step(V, 0.5f) - Step(V, 1.0f);
        return (shadow * shadowAmount + midtone * midtoneAmount) + highlight * highlightAmount;
    }

    // The roughness curve of the brightness noise: odd, through 0, +-1 and (0.5, t).
    float BrightnessCurve(float n) const
    {
        if (linearCurve)
            return n;
        if (n >= 0.0f)
            return ClampUnit(B / ((1.0f - A) - n) + A);
        return -ClampUnit(B / (n + (1.0f - A)) + A);
    }
};

// PositiveFmod(h, 1) without its two library remainders: below 2^23 in magnitude the remainder of
// h by 1 is h less its integer part, exact, with the sign of h (also when it is 0). Larger, infinite
// and NaN values take PositiveFmod itself.
float WrapHue(float h)
{
    if (!(std::fabs(h) < 8388608.0f))
        return PositiveFmod(h, 1.0f);
    float r = std::copysign(h - static_cast<float>(static_cast<int>(h)), h);
    if (r < 0.0f)
        r = 1.0f + r;
    return r == 1.0f ? 0.0f : r;
}

// Moves the pixel's hue, saturation and brightness by the noise at it; a grey pixel draws its hue first.
void GrainPixel(const GrainSettings& grain, float hueNoise, float saturationNoise, float brightnessNoise,
                RandomGenerator& hueDraws, float* p)
{
    float H, S, V;
    RgbToHsv(p[0], p[1], p[2], H, S, V);
    const float J = grain.ToneAmplitude(V);
    const float hueChange = (grain.hueGain * J) * hueNoise;
    const float saturationChange = (J * grain.saturationGain) * saturationNoise;
    const float brightnessChange = (J * grain.brightnessGain) * grain.BrightnessCurve(brightnessNoise);
    if (S == 0.0f)
        H = hueDraws.NextFloat();
    H = WrapHue(H + hueChange);
    S = ClampUnit(S + saturationChange);
    V = ClampUnit(V + brightnessChange);
    HsvToRgb(H, S, V, p[0], p[1], p[2]);
}

// Makes the hue draw a grey pixel would make in GrainPixel, leaving the pixel as it is.
void DrawGreyHue(RandomGenerator& hueDraws, const float* p)
{
    float H, S, V;
    RgbToHsv(p[0], p[1], p[2], H, S, V);
    if (S == 0.0f)
        hueDraws.NextFloat();
}

void DrawGreyHues(RandomGenerator& hueDraws, const Image<float>& working, int y, int left, int right)
{
    const float* p = working.Address(left, y);
    for (int x = left; x < right; ++x, p += working.pixelStep)
        DrawGreyHue(hueDraws, p);
}

void ApplyGrain(const GrainSettings& grain, const AbortTester& abortTester, ProgressUpdateSink* progress,
                Image<float>& working, const PixelRect& kept, int fieldSeed, int hueSeed)
{
    ColorGrainField field(fieldSeed);
    field.Initialize(grain.cellSize, grain.cellSize, 1.0f, fieldSeed, 0.5f, 1.0f, 0);
    const ColorGrainSampler sampler(field);
    constexpr int Lanes = ColorGrainSampler::Lanes;
    RandomGenerator hueDraws(hueSeed);
    const PixelRect b = working.Bounds();
    const PixelRect inside = b.Intersected(kept);
    for (int y = b.top; y < b.bottom; ++y) {
        abortTester.TestAbort();
        if (progress)
            progress->Update(static_cast<double>(y - b.top) / b.Height());
        if (inside.IsEmpty() || y < inside.top || y >= inside.bottom) {
            DrawGreyHues(hueDraws, working, y, b.left, b.right);
            continue;
        }
        DrawGreyHues(hueDraws, working, y, b.left, inside.left);
        float* p = working.Address(inside.left, y);
        for (int x = inside.left; x < inside.right; x += Lanes) {
            float e[3][Lanes];
            sampler.Sample(x, y, e);
            const int run = std::min(Lanes, inside.right - x);
            for (int i = 0; i < run; ++i, p += working.pixelStep)
                GrainPixel(grain, e[0][i], e[1][i], e[2][i], hueDraws, p);
        }
        DrawGreyHues(hueDraws, working, y, inside.right, b.right);
    }
}

// seed + offset wrapped around in 32 bits.
int OffsetSeed(std::uint32_t seed, std::uint32_t offset)
{
    return static_cast<int>(seed + offset);
}

} // namespace

template <typename T>
void ApplyColorGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                     int seedValue, const PixelRect& kept)
{
    const GrainSettings grain(*context.parameters, context.scale, context.imageBounds);
    if (grain.IsNeutral())
        return;
    const std::uint32_t s0 = static_cast<std::uint32_t>(seedValue) + static_cast<std::uint32_t>(context.imageIndex);
    ApplyGrain(grain, *context.abortTester, progress, working, kept, OffsetSeed(s0, 31), OffsetSeed(s0, 101));
}

template void ApplyColorGrain(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, int,
                              const PixelRect&);
template void ApplyColorGrain(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, int,
                              const PixelRect&);
template void ApplyColorGrain(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, int, const PixelRect&);
