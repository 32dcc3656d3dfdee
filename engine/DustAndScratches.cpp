/*
 * Draws film dust specks and scratches over a rendered destination piece. ApplyDustAndScratches
 * reads the amounts, size, length and seed, sizes everything from the selection's larger side and
 * the render scale, and then runs DrawDust and DrawScratches in turn over one image while
 * splitting the progress range between them. Both sample DustNoise fields at the pixels'
 * coordinates and turn the noise into lighten and darken fractions, which the per-sample-type
 * Lighten and Darken helpers apply. All randomness comes from generators seeded with the seed
 * parameter or small offsets of it.
 */
#include "engine/DustAndScratches.h"

#include "core/AbortTester.h"
#include "core/ParameterGetters.h"
#include "core/ProgressRange.h"
#include "core/RandomGenerator.h"
#include "core/SafeConversions.h"
#include "engine/ClampUnit.h"
#include "engine/DustNoise.h"
#include "engine/FilmParameterKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace {

int SeedPlus(int seed, unsigned offset)
{
    // The addition is done in unsigned arithmetic, so a seed near the int maximum wraps instead of
    // overflowing a signed sum.
    return static_cast<int>(static_cast<uint32_t>(seed) + offset);
}

template <typename T>
struct SampleScale;
template <>
struct SampleScale<unsigned char>
{
    static constexpr int Full = 255;
};
template <>
struct SampleScale<unsigned short>
{
    static constexpr int Full = 32768;
};

// Moves an integer sample towards full scale by the fraction a.
template <typename T>
T Lighten(T s, float a)
{
    constexpr int full = SampleScale<T>::Full;
    // This computes s + a·(full − s), with the fraction of full truncated first: s = 100 and a =
    // 0.5 give 127 + 100 − 50 = 177, clamped to 0..full.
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
    constexpr int full = SampleScale<T>::Full;
    // Example: s = 177 and a = 0.2 on 8 bits subtract 51, giving 126; anything below 0 clamps to
    // 0.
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
    // For float samples, lightening and darkening share one clamp at the end, so the lightened
    // value is not limited before dark is taken off.
    for (int c = 0; c < channels; ++c)
        pixel[c] = ClampUnit(((light + pixel[c]) - pixel[c] * light) - dark);
}

template <typename T>
void LightenPixel(T* pixel, int channels, float amount)
{
    for (int c = 0; c < channels; ++c)
        pixel[c] = Lighten(pixel[c], amount);
}

struct Sizes
{
    float side = 0.0f;   // the larger side of the selection, in image pixels
    float scale = 1.0f;  // image pixels per rendered pixel
    int seed = 0;
    float dustAmount = 0.0f;
    float dustSize = 0.0f;
    float scratchAmount = 0.0f;
};

// Walks the destination's rows, testing for abort and reporting progress at each row start.
template <typename T, typename PixelFunction>
void ForEachPixel(const RenderContext<T>& context, ProgressRange& range, Image<T>& image, PixelFunction perPixel)
{
    const PixelRect& bounds = image.Bounds();
    const int rows = bounds.Height();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        context.abortTester->TestAbort();
        range.Update(static_cast<double>(y - bounds.top) / static_cast<double>(rows));
        T* pixel = image.Address(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, pixel += image.pixelStep)
            perPixel(pixel, static_cast<float>(x), static_cast<float>(y));
    }
}

template <typename T>
void DrawDust(const RenderContext<T>& context, const Sizes& sizes, ProgressRange& range, Image<T>& image)
{
    // Speck size grows with the dust size and the selection's larger side, measured in rendered
    // pixels. Size 50, side 2000 and scale 1 give u = 200, v = 8 and w = 60; scale 2 halves them.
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

    // Amount 0 gives level 1.1 and amount 100 gives 0.9; a lower level lets more of the speck
    // noise rise above the edge.
    const float level = sizes.dustAmount * 0.01f * -0.2f + 1.1f;
    // Amount 50 with v of 1 or more gives (0.2 + 0.5) × 3 = 2.1; a v below 1 scales the contrast
    // down with the speck size.
    const float contrast = (0.0039999997f * sizes.dustAmount + 0.5f) * 3.0f * (v < 1.0f ? v : 1.0f);
    // The speck noises are clamped to their limits: where the edge level reaches above both, no
    // speck can show and an integer sample stays as it is, so they need not be sampled.
    const float speckCeiling = std::max(lightNoise.Limit(), darkNoise.Limit());
    // Float samples are never skipped, because LightenAndDarken clamps a float sample into 0..1
    // even when light and dark are zero. A contrast that is not positive would turn the negative
    // differences into non-zero amounts.
    const bool canSkip = !std::is_same_v<T, float> && contrast > 0.0f;
    const int channels = image.channels;

    ForEachPixel(context, range, image, [&](T* pixel, float x, float y) {
        const float L = edge.Sample(x, y) + level;
        if (canSkip && L >= speckCeiling)
            return;
        // Each fraction is how far its noise rises above the edge level, times the contrast,
        // clamped to 0..1.
        const float light = ClampUnit((lightNoise.Sample(x, y) - L) * contrast);
        const float dark = ClampUnit((darkNoise.Sample(x, y) - L) * contrast);
        LightenAndDarken(pixel, channels, light, dark);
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

    float Strength(float x, float y, float meanderHeight) const
    {
        // Rotates the point by the layer's angle, so u runs along the band's long period and v
        // across it.
        const float u = cosine * x - (-sine) * y;
        const float v = (-sine) * x + cosine * y;
        const float m = meander.Sample(u, v);
        // The meander shifts the band across its direction by m·meanderHeight, which bends it; the
        // first term adds nothing to u.
        const float n = band.Sample(0.0f * meanderHeight + u, m * meanderHeight + v) + offset;
        return ClampUnit((n - 0.30000001f) * gain);
    }
};

template <typename T>
void DrawScratches(const RenderContext<T>& context, const Sizes& sizes, int lengthParameter, ProgressRange& range,
                   Image<T>& image)
{
    // M is the scratch amount and S the length as fractions; O is the scratch scale in rendered
    // pixels, sized like u in DrawDust.
    const float M = sizes.scratchAmount * 0.01f;
    const float Q = 0.5f * M + 0.3f;
    const float S = static_cast<float>(lengthParameter) * 0.01f;
    const float O = (sizes.dustSize * 0.01f * 0.024f + 0.006f) * sizes.side / sizes.scale;
    const float b = std::clamp(O / 18.0f, 0.0f, 1.0f);
    const float c = std::max(3.0f, O);
    const float d = 7.0f * c;

    // The draws come in a fixed order from one seeded generator, so reordering them would change
    // every scratch made from a given seed.
    RandomGenerator generator(sizes.seed);
    const int k1 = generator.NextInRange(10, 40);
    // The length runs from d = 7c at length 0 to k1·c at length 100: c = 3, k1 = 20 and S = 0.5
    // give (60 − 21) × 0.5 + 21 = 40.5.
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
    // At amount 0 each band shifts down by its draw times 0.05; at amount 100 it rises by its draw
    // times 0.01, so more of the band crosses the 0.3 threshold.
    const float shift = M * 0.060000002f - 0.050000001f;
    layers[0].offset = rangeA * shift;
    layers[1].offset = generator.NextFloatInRange(0.8f, 1.4f) * shift;
    layers[2].offset = generator.NextFloatInRange(0.8f, 1.3f) * shift;
    // Example: amount 50 gives Q = 0.55 and a first-layer gain of 0.46 × 0.55 / 0.15 ≈ 1.69.
    layers[0].gain = 0.46000001f * Q / 0.14999998f;
    layers[1].gain = 0.69f * Q / 0.14999998f;
    layers[2].gain = Q * 0.91000003f / 0.14999998f;

    // A second generator on the same seed restarts the sequence, so the angles do not depend on
    // how many draws came before.
    RandomGenerator angles(sizes.seed);
    const float tA = angles.NextFloatInRange(0.9f, 1.1f);
    const float tB = angles.NextFloatInRange(0.9f, 1.1f);
    const float tC = angles.NextFloatInRange(1.0f, 1.05f);
    // The factors are 0.15π, 0.35π and 0.5π, so with every t at 1 the layers lie at 54°, 126° and
    // 180°.
    const float angle[3] = {(tA + tA) * 0.47123894f, (tB + tB) * 1.0995574f, (tC + tC) * 1.5707964f};

    // g comes to about 600c: c = 3 gives g ≈ 1801 and a meander height near 180 pixels.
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
    ForEachPixel(context, range, image, [&](T* pixel, float x, float y) {
        const float a = layers[0].Strength(x, y, meanderHeight);
        const float bLayer = layers[1].Strength(x, y, meanderHeight);
        const float cLayer = layers[2].Strength(x, y, meanderHeight);
        // The layers combine like a screen, a + (1 − a)·b, so 0.5 and 0.5 give 0.75; because each
        // layer is already within 0..1, the result stays within 0..1.
        const float s1 = a + (1.0f - a) * bLayer;
        const float s2 = s1 + (1.0f - s1) * cLayer;
        const float amount = std::clamp(s2, 0.0f, 1.0f) * strength;
        LightenPixel(pixel, channels, amount);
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

    // With both effects, dust reports over 0..0.5 and scratches over 0.5..1; either one alone
    // takes the whole range.
    ProgressRange dustRange(progress, 0.0, scratchAmount == 0 ? 1.0 : 0.5);
    ProgressRange scratchRange(progress, dustAmount == 0 ? 0.0 : 0.5, 1.0);

    const PixelRect& selection = context.selectionBounds;
    Sizes sizes;
    // Sizes follow the selection's larger side rather than the piece, so every piece of a render
    // draws specks and scratches of the same size.
    sizes.side = static_cast<float>(std::max(selection.Width(), selection.Height()));
    sizes.seed = GetIntParameter(map, KeyRndS);
    sizes.dustAmount = static_cast<float>(dustAmount);
    sizes.dustSize = static_cast<float>(dustSize);
    sizes.scratchAmount = static_cast<float>(scratchAmount);
    sizes.scale = static_cast<float>(context.scale);

    // Dust goes first, and the scratches then lighten on top of the specks.
    if (drawDust)
        DrawDust(context, sizes, dustRange, destination);
    if (drawScratches)
        DrawScratches(context, sizes, GetIntParameter(map, KeyDSsl), scratchRange, destination);
}

template void ApplyDustAndScratches(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<unsigned char>&);
template void ApplyDustAndScratches(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<unsigned short>&);
template void ApplyDustAndScratches(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&);
