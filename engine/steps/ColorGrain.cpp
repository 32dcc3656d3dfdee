#include "engine/steps/ColorGrain.h"

#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/render/ProgressUpdateSink.h"
#include "core/support/RandomGenerator.h"
#include "core/support/SelectLanes.h"
#include "engine/noise/ColorGrainField.h"
#include "engine/noise/ColorGrainSampler.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/GrainCurveLanes.h"
#include "engine/steps/HsvLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

namespace {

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
};

// PositiveFmod(h, 1) without its two library remainders: below 2^23 in magnitude the remainder of
// h by 1 is h less its integer part, exact, with the sign of h (also when it is 0). Larger, infinite
// and NaN values take PositiveFmod itself. Used for hues that WrapHueLanes does not take.
float WrapHue(float h)
{
    if (!(std::fabs(h) < 8388608.0f))
        return PositiveFmod(h, 1.0f);
    float r = std::copysign(h - static_cast<float>(static_cast<int>(h)), h);
    if (r < 0.0f)
        r = 1.0f + r;
    return r == 1.0f ? 0.0f : r;
}

// WrapHue of four hues. Below 2^23 in magnitude the integer part is the truncation to int.
__m128 WrapHueLanes(__m128 h)
{
    const __m128 sign = Lanes4(-0.0f);
    if (_mm_movemask_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, h), Lanes4(8388608.0f))) != 0xF) {
        float hues[4];
        _mm_storeu_ps(hues, h);
        for (float& hue : hues)
            hue = WrapHue(hue);
        return _mm_loadu_ps(hues);
    }
    const __m128 fraction = _mm_sub_ps(h, _mm_cvtepi32_ps(_mm_cvttps_epi32(h)));
    __m128 r = _mm_or_ps(_mm_andnot_ps(sign, fraction), _mm_and_ps(sign, h));
    r = SelectLanes(_mm_cmplt_ps(r, _mm_setzero_ps()), _mm_add_ps(Lanes4(1.0f), r), r);
    return SelectLanes(_mm_cmpeq_ps(r, Lanes4(1.0f)), _mm_setzero_ps(), r);
}

// The hues of the grey pixels among the first run lanes, drawn in pixel order.
[[gnu::always_inline]] inline __m128 DrawGreyHueLanes(RandomGenerator& hueDraws, __m128 H, __m128 S, int run)
{
    const int grey = _mm_movemask_ps(_mm_cmpeq_ps(S, _mm_setzero_ps())) & ((1 << run) - 1);
    if (grey == 0)
        return H;
    float hues[4];
    _mm_storeu_ps(hues, H);
    for (int i = 0; i < run; ++i)
        if (grey & (1 << i))
            hues[i] = hueDraws.NextFloat();
    return _mm_loadu_ps(hues);
}

// Moves the hue, saturation and brightness of run (at most four) pixels pixelStep floats apart
// from p by the noise lanes hue, saturation and brightness, as pixel by pixel: a grey pixel draws
// its hue first.
void GrainPixels(const GrainSettings& grain, const ColorLanes& noise, RandomGenerator& hueDraws, float* p,
                 int pixelStep, int run)
{
    const ColorLanes rgb = LoadColors(p, pixelStep, run);
    const ColorLanes hsv = RgbToHsvLanes(rgb);
    const __m128 J = GrainToneAmplitudeLanes(hsv.c, grain.shadowAmount, grain.midtoneAmount, grain.highlightAmount);
    const __m128 hueChange = _mm_mul_ps(_mm_mul_ps(Lanes4(grain.hueGain), J), noise.a);
    const __m128 saturationChange = _mm_mul_ps(_mm_mul_ps(J, Lanes4(grain.saturationGain)), noise.b);
    const __m128 brightnessChange = _mm_mul_ps(_mm_mul_ps(J, Lanes4(grain.brightnessGain)),
                                               GrainRoughnessLanes(noise.c, grain.linearCurve, grain.A, grain.B));
    const __m128 H = DrawGreyHueLanes(hueDraws, hsv.a, hsv.b, run);
    const ColorLanes moved {WrapHueLanes(_mm_add_ps(H, hueChange)), ClampUnit(_mm_add_ps(hsv.b, saturationChange)),
                            ClampUnit(_mm_add_ps(hsv.c, brightnessChange))};
    StoreColors(HsvToRgbLanes(moved, rgb), p, pixelStep, run);
}

// Makes the hue draws that the grey pixels of the row would make in GrainPixels, leaving the
// pixels as they are.
void DrawGreyHues(RandomGenerator& hueDraws, const Image<float>& working, int y, int left, int right)
{
    const float* p = working.Address(left, y);
    for (int x = left; x < right; x += 4, p += 4 * working.pixelStep) {
        const int run = std::min(4, right - x);
        const ColorLanes hsv = RgbToHsvLanes(LoadColors(p, working.pixelStep, run));
        DrawGreyHueLanes(hueDraws, hsv.a, hsv.b, run);
    }
}

void ApplyGrain(const GrainSettings& grain, const AbortTester& abortTester, ProgressUpdateSink* progress,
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
        float* p = working.Address(inside.left, y);
        for (int i = 0; i < width; i += 4, p += 4 * working.pixelStep) {
            const ColorLanes lanes {_mm_loadu_ps(outputs[r][0] + i), _mm_loadu_ps(outputs[r][1] + i),
                                    _mm_loadu_ps(outputs[r][2] + i)};
            GrainPixels(grain, lanes, hueDraws, p, working.pixelStep, std::min(4, width - i));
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
