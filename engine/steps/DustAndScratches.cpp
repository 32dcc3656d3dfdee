#include "engine/steps/DustAndScratches.h"

#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/render/ProgressRange.h"
#include "core/support/RandomGenerator.h"
#include "core/support/SafeConversions.h"
#include "engine/noise/DustNoise.h"
#include "engine/noise/DustNoiseSampler.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/SampleScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace {

constexpr float NoBound = std::numeric_limits<float>::quiet_NaN();
constexpr float Infinity = std::numeric_limits<float>::infinity();

int SeedPlus(int seed, unsigned offset)
{
    return static_cast<int>(static_cast<uint32_t>(seed) + offset);
}

// Moves an integer sample towards full scale by the fraction a.
template <typename T>
T Lighten(T s, float a)
{
    constexpr int full = FullScale<T>;
    const float sum = static_cast<float>(TruncateToInt(a * static_cast<float>(full)) + s);
    return static_cast<T>(std::clamp(TruncateToInt(sum - a * static_cast<float>(s)), 0, full));
}

float Lighten(float s, float a)
{
    return (a + s) - s * a;
}

// Subtracts the fraction a of full scale from an integer sample.
template <typename T>
T Darken(T s, float a)
{
    constexpr int full = FullScale<T>;
    return static_cast<T>(std::clamp(s - TruncateToInt(a * static_cast<float>(full)), 0, full));
}

template <typename T>
void LightenAndDarken(T* pixel, int channels, float light, float dark)
{
    for (int c = 0; c < channels; ++c)
        pixel[c] = Darken(Lighten(pixel[c], light), dark);
}

void LightenAndDarken(float* pixel, int channels, float light, float dark)
{
    for (int c = 0; c < channels; ++c)
        pixel[c] = ClampUnit(((light + pixel[c]) - pixel[c] * light) - dark);
}

// Lightening or darkening an integer sample s by 0 (or -0) gives clamp(s, 0, full): trunc(0 x full)
// is 0, and float(0 + s) - 0 x s is s, exact in single precision. So it holds s to full scale.
// Float samples are never passed here.
template <typename T>
void HoldToFullScale(T* pixel, int channels)
{
    if constexpr (std::is_integral_v<T>)
        for (int c = 0; c < channels; ++c)
            pixel[c] = std::min(pixel[c], static_cast<T>(FullScale<T>));
}

// Holds the first count pixels of a run to full scale, in one pass where their samples lie side by side.
template <typename T>
void HoldRunToFullScale(T* pixels, int count, int step, int channels)
{
    if (step == channels) {
        HoldToFullScale(pixels, count * channels);
        return;
    }
    for (int k = 0; k < count; ++k)
        HoldToFullScale(pixels + k * step, channels);
}

// The first float for which holds(t), stepping from start (held to [-limit, limit]) towards
// `towards` inside [-limit, limit], at most 64 steps; NaN where there is none. With a test that,
// once it holds, holds for every float further on, a noise sum further on than the result passes
// it, and so does the sum clamped to the noise limit.
template <typename Test>
float FirstPassing(float start, float towards, float limit, Test holds)
{
    float t = std::clamp(start, -limit, limit);
    for (int step = 0; step < 64 && std::fabs(t) <= limit; ++step, t = std::nextafter(t, towards))
        if (holds(t))
            return t;
    return NoBound;
}

// The same floor and ceiling for every lane.
DustNoiseSampler::Bounds EveryLane(float floor, float ceiling)
{
    DustNoiseSampler::Bounds bounds;
    std::fill(std::begin(bounds.floor), std::end(bounds.floor), floor);
    std::fill(std::begin(bounds.ceiling), std::end(bounds.ceiling), ceiling);
    return bounds;
}

template <typename T>
void LightenPixel(T* pixel, int channels, float amount)
{
    if (std::is_integral_v<T> && amount == 0.0f) {
        HoldToFullScale(pixel, channels);
        return;
    }
    for (int c = 0; c < channels; ++c)
        pixel[c] = Lighten(pixel[c], amount);
}

struct Sizes
{
    float side = 0.0f;  // the larger side of the selection, in image pixels
    float scale = 1.0f; // image pixels per rendered pixel
    int seed = 0;
    float dustAmount = 0.0f;
    float dustSize = 0.0f;
    float scratchAmount = 0.0f;
};

// Walks the destination's rows in runs of up to DustNoiseSampler::Lanes pixels, testing for abort and
// reporting progress at each row start. The run's noise points fill all lanes; lanes past the row
// end are sampled but not applied.
struct PixelRun
{
    static constexpr int Lanes = DustNoiseSampler::Lanes;
    float xs[Lanes];
    float ys[Lanes];
    int count = 0;
};

template <typename T, typename RunFunction>
void ForEachRun(const RenderContext<T>& context, ProgressRange& range, Image<T>& image, RunFunction perRun)
{
    const PixelRect& bounds = image.Bounds();
    const int rows = bounds.Height();
    PixelRun run;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        context.abortTester->TestAbort();
        range.Update(static_cast<double>(y - bounds.top) / static_cast<double>(rows));
        for (int x = bounds.left; x < bounds.right; x += PixelRun::Lanes) {
            run.count = std::min(PixelRun::Lanes, bounds.right - x);
            for (int k = 0; k < PixelRun::Lanes; ++k) {
                run.xs[k] = static_cast<float>(x + k);
                run.ys[k] = static_cast<float>(y);
            }
            perRun(image.Address(x, y), run);
        }
    }
}

template <typename T>
void DrawDust(const RenderContext<T>& context, const Sizes& sizes, ProgressRange& range, Image<T>& image)
{
    const float u = (sizes.dustSize * 0.01f * 0.10000001f + 0.050000001f) * sizes.side / sizes.scale;
    const float v = 0.039999999f * u;
    const float w = static_cast<float>(static_cast<double>(u) * 0.3);
    RandomGenerator generator(sizes.seed);
    const float darkLimit = ClampUnit(generator.NextFloatScaled(0.1f) + 0.5f);

    DustNoise edge;
    edge.Init(v, v, 1.0f, SeedPlus(sizes.seed, 1), 0.4f, 1.0f, 0);
    DustNoise lightNoise;
    lightNoise.Init(w, w, 0.8f, SeedPlus(sizes.seed, 3), 0.6f, 1.0f, 3);
    DustNoise darkNoise;
    darkNoise.Init(w, w, darkLimit, SeedPlus(sizes.seed, 2), 0.6f, 1.0f, 3);

    const float level = sizes.dustAmount * 0.01f * -0.2f + 1.1f;
    const float contrast = (0.0039999997f * sizes.dustAmount + 0.5f) * 3.0f * (v < 1.0f ? v : 1.0f);
    // The speck noises are clamped to their limits: where the edge level reaches above both, light
    // and dark are clamps of products <= 0, so 0, and an integer sample is only held to full scale;
    // the speck noises need not be sampled there.
    const float speckCeiling = std::max(lightNoise.Limit(), darkNoise.Limit());
    const bool canSkip = std::is_integral_v<T> && contrast > 0.0f;
    // Edge sums from this floor on reach the ceiling once the level is added: where the first
    // octaves show every lane there, the run is skipped without the finer ones.
    const DustNoiseSampler::Bounds edgeBounds =
        EveryLane(canSkip ? FirstPassing(speckCeiling - level, Infinity, edge.Limit(),
                                         [&](float t) { return t + level >= speckCeiling; })
                          : NoBound,
                  NoBound);
    const int channels = image.channels;
    const int step = image.pixelStep;
    DustNoiseSampler edgeSampler(edge);
    DustNoiseSampler lightSampler(lightNoise);
    DustNoiseSampler darkSampler(darkNoise);
    // A speck noise's strength in each lane, ClampUnit((value - L) * contrast). A value at most L
    // gives a difference <= 0, so a product <= 0 or NaN, so 0: where the first octaves show every
    // lane that counts there (a sum at most L is clamped to at most L while L >= -limit), the
    // strengths are 0 without the finer octaves.
    const auto speckStrengths = [&](DustNoiseSampler& sampler, float limit, const PixelRun& run, const float* L,
                                    const bool* skipped, float* strengths) {
        DustNoiseSampler::Bounds bounds = EveryLane(NoBound, NoBound);
        for (int k = 0; k < PixelRun::Lanes; ++k) {
            if (skipped[k] || k >= run.count)
                bounds.ceiling[k] = Infinity;
            else if (contrast >= 0.0f && L[k] >= -limit)
                bounds.ceiling[k] = L[k];
        }
        float values[PixelRun::Lanes];
        if (!sampler.SampleUnlessBeyond(run.xs, run.ys, bounds, values)) {
            std::fill(strengths, strengths + PixelRun::Lanes, 0.0f);
            return;
        }
        for (int k = 0; k < PixelRun::Lanes; ++k)
            strengths[k] = ClampUnit((values[k] - L[k]) * contrast);
    };

    ForEachRun(context, range, image, [&](T* pixels, const PixelRun& run) {
        float L[PixelRun::Lanes];
        bool skipped[PixelRun::Lanes];
        const bool sampled = edgeSampler.SampleUnlessBeyond(run.xs, run.ys, edgeBounds, L);
        bool allSkipped = true;
        for (int k = 0; k < PixelRun::Lanes && sampled; ++k) {
            L[k] = L[k] + level;
            skipped[k] = canSkip && L[k] >= speckCeiling;
            allSkipped = allSkipped && (skipped[k] || k >= run.count);
        }
        if (allSkipped) {
            HoldRunToFullScale(pixels, run.count, step, channels);
            return;
        }
        float light[PixelRun::Lanes];
        float dark[PixelRun::Lanes];
        speckStrengths(lightSampler, lightNoise.Limit(), run, L, skipped, light);
        speckStrengths(darkSampler, darkNoise.Limit(), run, L, skipped, dark);
        for (int k = 0; k < run.count; ++k) {
            if (skipped[k])
                HoldToFullScale(pixels + k * step, channels);
            else
                LightenAndDarken(pixels + k * step, channels, light[k], dark[k]);
        }
    });
}

// One of the three scratch layers: a rotated, meandering band noise.
struct ScratchLayer
{
    DustNoise band;
    DustNoise meander;
    float offset = 0.0f;
    float gain = 0.0f;
    float sine = 0.0f;
    float cosine = 0.0f;
};

// Samples a scratch layer over runs of pixels.
class ScratchLayerSampler
{
public:
    // Band sums up to the ceiling of bandBounds give the layer no strength: the band noise need not
    // be finished there.
    ScratchLayerSampler(const ScratchLayer& layer, float meanderHeight)
        : layer(layer)
        , meanderHeight(meanderHeight)
        , band(layer.band)
        , meander(layer.meander)
        , bandBounds(
              EveryLane(NoBound, FirstPassing(0.30000001f - layer.offset, -Infinity, layer.band.Limit(),
                                              [&](float t) { return layer.gain >= 0.0f && Strength(t) <= 0.0f; })))
    {
    }

    // The layer's strength in each lane; false when it is 0 in every lane.
    bool Strengths(const PixelRun& run, float* strengths)
    {
        float us[PixelRun::Lanes];
        float vs[PixelRun::Lanes];
        for (int k = 0; k < PixelRun::Lanes; ++k) {
            us[k] = layer.cosine * run.xs[k] - (-layer.sine) * run.ys[k];
            vs[k] = (-layer.sine) * run.xs[k] + layer.cosine * run.ys[k];
        }
        float ms[PixelRun::Lanes];
        meander.Sample(us, vs, ms);
        for (int k = 0; k < PixelRun::Lanes; ++k) {
            us[k] = 0.0f * meanderHeight + us[k];
            vs[k] = ms[k] * meanderHeight + vs[k];
        }
        float ns[PixelRun::Lanes];
        if (!band.SampleUnlessBeyond(us, vs, bandBounds, ns)) {
            std::fill(strengths, strengths + PixelRun::Lanes, 0.0f);
            return false;
        }
        for (int k = 0; k < PixelRun::Lanes; ++k)
            strengths[k] = ClampUnit(Strength(ns[k]));
        return true;
    }

private:
    // The layer's strength at a band sample before it is clamped to [0, 1].
    float Strength(float n) const { return ((n + layer.offset) - 0.30000001f) * layer.gain; }

    const ScratchLayer& layer;
    float meanderHeight;
    DustNoiseSampler band;
    DustNoiseSampler meander;
    DustNoiseSampler::Bounds bandBounds;
};

template <typename T>
void DrawScratches(const RenderContext<T>& context, const Sizes& sizes, int lengthParameter, ProgressRange& range,
                   Image<T>& image)
{
    const float M = sizes.scratchAmount * 0.01f;
    const float Q = 0.5f * M + 0.3f;
    const float S = static_cast<float>(lengthParameter) * 0.01f;
    const float O = (sizes.dustSize * 0.01f * 0.024f + 0.006f) * sizes.side / sizes.scale;
    const float b = std::clamp(O / 18.0f, 0.0f, 1.0f);
    const float c = std::max(3.0f, O);
    const float d = 7.0f * c;

    RandomGenerator generator(sizes.seed);
    const int k1 = generator.NextInRange(10, 40);
    const float L1x = (static_cast<float>(k1) * c - d) * S + d;
    const float L1y = generator.NextFloatInRange(0.5f, 1.5f) * c;
    const int k2 = generator.NextInRange(20, 40);
    const float L2x = (static_cast<float>(k2) * c - d) * S + d;
    const float L2y = generator.NextFloatInRange(0.5f, 1.5f) * c;
    const int k3 = generator.NextInRange(40, 50);
    const float L3x = (static_cast<float>(k3) * c - d) * S + d;
    const float L3y = generator.NextFloatInRange(0.8f, 1.0f) * c;

    ScratchLayer layers[3];
    layers[0].band.Init(L1x, L1y, 0.5f, sizes.seed, 0.3f + b * 0.38999999f, 1.0f, 0);
    layers[1].band.Init(L2x, L2y, 0.5f, SeedPlus(sizes.seed, 1), 0.3f + b * 0.40999997f, 1.0f, 0);
    layers[2].band.Init(L3x, L3y, 0.5f, SeedPlus(sizes.seed, 2), 0.3f + b * 0.43000001f, 1.0f, 0);
    const float strength =
        static_cast<float>((static_cast<double>(b) * 0.7 + 0.3) * static_cast<double>(L1x < 1.0f ? L1x : 1.0f));

    const float rangeA = generator.NextFloatInRange(0.8f, 1.5f);
    const float shift = M * 0.060000002f - 0.050000001f;
    layers[0].offset = rangeA * shift;
    layers[1].offset = generator.NextFloatInRange(0.8f, 1.4f) * shift;
    layers[2].offset = generator.NextFloatInRange(0.8f, 1.3f) * shift;
    layers[0].gain = 0.46000001f * Q / 0.14999998f;
    layers[1].gain = 0.69f * Q / 0.14999998f;
    layers[2].gain = Q * 0.91000003f / 0.14999998f;

    RandomGenerator angles(sizes.seed);
    const float tA = angles.NextFloatInRange(0.9f, 1.1f);
    const float tB = angles.NextFloatInRange(0.9f, 1.1f);
    const float tC = angles.NextFloatInRange(1.0f, 1.05f);
    const float angle[3] = {(tA + tA) * 0.47123894f, (tB + tB) * 1.0995574f, (tC + tC) * 1.5707964f};

    const float g = c + (1000.0f * c - c) * 0.59999996f;
    const float meanderHeight = g * 0.099999994f;
    layers[0].meander.Init(g, g, 0.3f, SeedPlus(sizes.seed, 3), 1.0f, 1.0f, 0);
    layers[1].meander.Init(0.89999998f * g, 0.89999998f * g, 0.4f, SeedPlus(sizes.seed, 4), 1.0f, 1.0f, 0);
    layers[2].meander.Init(0.8f * g, 0.8f * g, 0.35f, SeedPlus(sizes.seed, 5), 1.0f, 1.0f, 0);
    for (int j = 0; j < 3; ++j) {
        layers[j].sine = std::sin(angle[j]);
        layers[j].cosine = std::cos(angle[j]);
    }

    const int channels = image.channels;
    const int step = image.pixelStep;
    ScratchLayerSampler samplers[3] = {
        {layers[0], meanderHeight}, {layers[1], meanderHeight}, {layers[2], meanderHeight}};
    // Where no layer has strength in a run, every amount is 0 x strength, so 0 while the strength
    // is finite, and an integer sample is only held to full scale.
    const bool canSkip = std::is_integral_v<T> && std::isfinite(strength);
    ForEachRun(context, range, image, [&](T* pixels, const PixelRun& run) {
        float strengths[3][PixelRun::Lanes];
        bool anyStrength = false;
        for (int j = 0; j < 3; ++j)
            anyStrength = samplers[j].Strengths(run, strengths[j]) || anyStrength;
        if (!anyStrength && canSkip) {
            HoldRunToFullScale(pixels, run.count, step, channels);
            return;
        }
        for (int k = 0; k < run.count; ++k) {
            const float a = strengths[0][k];
            const float bLayer = strengths[1][k];
            const float cLayer = strengths[2][k];
            const float s1 = a + (1.0f - a) * bLayer;
            const float s2 = s1 + (1.0f - s1) * cLayer;
            const float amount = std::clamp(s2, 0.0f, 1.0f) * strength;
            LightenPixel(pixels + k * step, channels, amount);
        }
    });
}

} // namespace

template <typename T>
void ApplyDustAndScratches(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<T>& destination)
{
    const ParameterMap& map = *context.parameters;
    const int scratchAmount = GetIntParameter(map, KeyDSss);
    const int dustAmount = GetIntParameter(map, KeyDSst);
    const int dustSize = GetIntParameter(map, KeyDSsi);
    const bool drawDust = static_cast<double>(dustAmount) > 1e-7;
    const bool drawScratches = static_cast<double>(scratchAmount) > 1e-7;
    if (!drawDust && !drawScratches)
        return;

    ProgressRange dustRange(progress, 0.0, scratchAmount == 0 ? 1.0 : 0.5);
    ProgressRange scratchRange(progress, dustAmount == 0 ? 0.0 : 0.5, 1.0);

    const PixelRect& selection = context.selectionBounds;
    Sizes sizes;
    sizes.side = static_cast<float>(std::max(selection.Width(), selection.Height()));
    sizes.seed = GetIntParameter(map, KeyRndS);
    sizes.dustAmount = static_cast<float>(dustAmount);
    sizes.dustSize = static_cast<float>(dustSize);
    sizes.scratchAmount = static_cast<float>(scratchAmount);
    sizes.scale = static_cast<float>(context.scale);

    if (drawDust)
        DrawDust(context, sizes, dustRange, destination);
    if (drawScratches)
        DrawScratches(context, sizes, GetIntParameter(map, KeyDSsl), scratchRange, destination);
}

template void ApplyDustAndScratches(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<unsigned char>&);
template void ApplyDustAndScratches(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<unsigned short>&);
template void ApplyDustAndScratches(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
