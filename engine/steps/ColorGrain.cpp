#include "engine/steps/ColorGrain.h"

#include "core/host/ColorModels.h"
#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/support/ProgressUpdateSink.h"
#include "core/support/RandomGenerator.h"
#include "engine/noise/ColorGrainField.h"
#include "engine/noise/ColorGrainSampler.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/ColorGrainLanes.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/GrainCurve.h"
#include "engine/steps/PushFraction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Moves the pixel's hue, saturation and brightness by the noise at it; a grey pixel draws its hue
// first.
void GrainPixel(const ColorGrainSettings& grain, float hueNoise, float saturationNoise, float brightnessNoise,
                RandomGenerator& hueDraws, float* p)
{
    float H, S, V;
    RgbToHsv(p[0], p[1], p[2], H, S, V);
    const float J = GrainToneAmplitude(V, grain.amounts.shadow, grain.amounts.midtone, grain.amounts.highlight);
    const float hueChange = (grain.hueGain * J) * hueNoise;
    const float saturationChange = (J * grain.saturationGain) * saturationNoise;
    const GrainRoughnessCurve& curve = grain.roughness;
    const float brightnessChange = (J * curve.gain) * GrainRoughness(brightnessNoise, curve.linear, curve.A, curve.B);
    if (S == 0.0f)
        H = hueDraws.NextFloat();
    HsvToRgb(WrapHue(H + hueChange), ClampUnit(S + saturationChange), ClampUnit(V + brightnessChange), p[0], p[1],
             p[2]);
}

// Makes the hue draw a grey pixel would make in GrainPixel, leaving the pixel as it is.
void DrawGreyHue(RandomGenerator& hueDraws, const float* p)
{
    float H, S, V;
    RgbToHsv(p[0], p[1], p[2], H, S, V);
    if (S == 0.0f)
        hueDraws.NextFloat();
}

// The hue draws of the grey pixels of the row y from left to right, in lanes while the steps take
// them.
void DrawGreyHues(RandomGenerator& hueDraws, const Image<float>& working, int y, int left, int right)
{
    const float* p = working.Address(left, y);
    if (VectorPath::StepLanesEnabled()) {
        DrawGreyHueLanes(hueDraws, p, working.pixelStep, right - left);
        return;
    }
    for (int x = left; x < right; ++x, p += working.pixelStep)
        DrawGreyHue(hueDraws, p);
}

// Grains the count pixels from p with the noises of each, in lanes while the steps take them.
void GrainPixels(const ColorGrainSettings& grain, const float* const noise[3], RandomGenerator& hueDraws, float* p,
                 int pixelStep, int count)
{
    if (VectorPath::StepLanesEnabled()) {
        GrainPixelLanes(grain, noise, hueDraws, p, pixelStep, count);
        return;
    }
    for (int i = 0; i < count; ++i, p += pixelStep)
        GrainPixel(grain, noise[0][i], noise[1][i], noise[2][i], hueDraws, p);
}

void ApplyGrain(const ColorGrainSettings& grain, const AbortTester& abortTester, ProgressUpdateSink* progress,
                Image<float>& working, const PixelRect& kept, int fieldSeed, int hueSeed)
{
    ColorGrainField field(fieldSeed);
    field.Initialize(grain.cellSize, grain.cellSize, 1.0f, fieldSeed, 0.5f, 1.0f, 0);
    const ColorGrainSampler sampler(field);
    RandomGenerator hueDraws(hueSeed);
    const PixelRect b = working.Bounds();
    const PixelRect inside = b.Intersected(kept);
    // The noise of a block of rows inside, each output of a row padded to whole runs of four pixels.
    constexpr int BlockRows = ColorGrainSampler::BlockRows;
    const int width = inside.IsEmpty() ? 0 : inside.Width();
    const int stride = (width + 3) / 4 * 4;
    std::vector<float> noise(BlockRows * 3 * static_cast<size_t>(stride), 0.0f);
    float* outputs[BlockRows][3];
    for (int r = 0; r < BlockRows; ++r)
        for (int k = 0; k < 3; ++k)
            outputs[r][k] = noise.data() + (3 * r + k) * static_cast<size_t>(stride);
    for (int y = b.top; y < b.bottom; ++y) {
        abortTester.TestAbort();
        if (progress)
            progress->Update(static_cast<double>(y - b.top) / b.Height());
        if (width == 0 || y < inside.top || y >= inside.bottom) {
            DrawGreyHues(hueDraws, working, y, b.left, b.right);
            continue;
        }
        DrawGreyHues(hueDraws, working, y, b.left, inside.left);
        const int r = (y - inside.top) % BlockRows;
        if (r == 0)
            sampler.SampleRows(inside.left, y, width, std::min(BlockRows, inside.bottom - y), outputs);
        GrainPixels(grain, outputs[r], hueDraws, working.Address(inside.left, y), working.pixelStep, width);
        DrawGreyHues(hueDraws, working, y, inside.right, b.right);
    }
}

// seed + offset wrapped around in 32 bits.
int OffsetSeed(std::uint32_t seed, std::uint32_t offset)
{
    return static_cast<int>(seed + offset);
}

} // namespace

// The formulas are the film's; the two guards are the monochrome grain's (DeriveMonochromeGrain
// says why), since both grains read the same values from maps that may hold any: a grain size that
// is negative or NaN counts as 0, which gives no grain, and a tone amount that is not finite counts
// as 0. Without them a negative size gives grain that grows with the size, as in the monochrome
// grain. A NaN size or an amount that is not finite makes every hue NaN, which HsvToRgb leaves
// unwritten, so those pixels stay as they were; the guards then only spare the noise field.
ColorGrainSettings DeriveColorGrain(const ParameterMap& map, double scale, const PixelRect& hostImageBounds)
{
    ColorGrainSettings grain;
    const float push = PushFraction(map);
    float size = PushedGrainSize(map, hostImageBounds) / static_cast<float>(scale);
    if (!(size > 0.0f))
        size = 0.0f;
    const float subPixel = std::min(1.0f, size);
    grain.cellSize = std::max(size, 1.0f);
    grain.amounts = DeriveGrainToneAmounts(map, subPixel, push).FiniteOnly();

    const float variation = static_cast<float>(GetIntParameter(map, KeyCGgc) * 0.01);
    grain.hueGain = 0.4f * variation;
    grain.saturationGain = variation * 0.8f;
    grain.roughness = DeriveGrainRoughnessCurve(map, push);
    return grain;
}

// Below 2^23 in magnitude the remainder of h by 1 is h less its integer part, exact, with the sign
// of h (also when it is 0). Larger, infinite and NaN values take PositiveFmod itself.
float WrapHue(float h)
{
    if (!(std::fabs(h) < 8388608.0f))
        return PositiveFmod(h, 1.0f);
    float r = std::copysign(h - static_cast<float>(static_cast<int>(h)), h);
    if (r < 0.0f)
        r = 1.0f + r;
    return r == 1.0f ? 0.0f : r;
}

template <typename T>
void ApplyColorGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                     int seedValue, const PixelRect& kept)
{
    const ColorGrainSettings grain = DeriveColorGrain(*context.parameters, context.scale, context.imageBounds);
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
