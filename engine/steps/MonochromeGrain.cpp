#include "engine/steps/MonochromeGrain.h"

#include "engine/noise/FBMField.h"
#include "engine/noise/NoiseFieldSampler.h"
#include "engine/noise/VectorPath.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/GrainCurve.h"
#include "engine/steps/GrainCurveLanes.h"
#include "engine/steps/PushFraction.h"
#include "engine/steps/RowLoop.h"
#include "engine/steps/SampleScale.h"

#include <algorithm>
#include <cstdint>

namespace {

// The grained sample S of a pixel whose noise is n.
float Grained(float S, float n, const MonochromeGrainSettings& settings)
{
    const float J =
        GrainToneAmplitude(S, settings.amounts.shadow, settings.amounts.midtone, settings.amounts.highlight);
    const GrainRoughnessCurve& curve = settings.roughness;
    const float grain = (J * curve.gain) * GrainRoughness(n, curve.linear, curve.A, curve.B);
    return ClampUnit(grain + S);
}

// The same of four pixels.
__m128 Grained(__m128 S, __m128 n, const MonochromeGrainSettings& settings)
{
    const __m128 J =
        GrainToneAmplitudeLanes(S, settings.amounts.shadow, settings.amounts.midtone, settings.amounts.highlight);
    const GrainRoughnessCurve& curve = settings.roughness;
    const __m128 grain =
        _mm_mul_ps(_mm_mul_ps(J, _mm_set1_ps(curve.gain)), GrainRoughnessLanes(n, curve.linear, curve.A, curve.B));
    return ClampUnit(_mm_add_ps(grain, S));
}

} // namespace

// The formulas are the film's; the two guards are ours. A parameter map may hold any finite value,
// not only what the page offers (a setting file, a host's map), and the formulas alone would turn
// some of them into grain that nobody asked for:
// - a grain size that is negative (a negative absolute size, a push far below its range) would give
//   amounts of the opposite sign, growing with the size, and one that is NaN (an absolute size
//   beyond float's range under a push factor of 0) noise cells of NaN size. Both count as 0, which
//   gives no grain.
// - a tone amount that is not finite (a strength beyond float's range) would push its tones to 0 or
//   1, or be NaN where the tone's weight is 0; it counts as 0.
MonochromeGrainSettings DeriveMonochromeGrain(const ParameterMap& map, const PixelRect& imageBounds, double scale)
{
    const float p = PushFraction(map);
    float size = PushedGrainSize(map, imageBounds) / static_cast<float>(scale);
    if (!(size > 0.0f))
        size = 0.0f;
    const float subPixel = std::min(1.0f, size);

    MonochromeGrainSettings settings;
    settings.cellSize = std::max(size, 1.0f);
    settings.amounts = DeriveGrainToneAmounts(map, subPixel, p).FiniteOnly();
    settings.roughness = DeriveGrainRoughnessCurve(map, p);
    return settings;
}

void RenderMonochromeGrain(Image<float>& working, const PixelRect& kept, const MonochromeGrainSettings& settings,
                           int seed, const AbortTester& abortTester, ProgressUpdateSink* progress)
{
    FBMField field;
    field.Initialize(0, 0, 256, false, seed, 1.0f, settings.cellSize, 1.0f, true);
    field.SetOctaves(0.5f);

    NoiseFieldSampler sampler(field);
    constexpr int Lanes = NoiseFieldSampler::Lanes;
    const PixelRect inside = working.Bounds().Intersected(kept);
    const int step = working.pixelStep;
    ForEachRow(working.Bounds(), abortTester, progress, [&](int y) {
        if (inside.IsEmpty() || y < inside.top || y >= inside.bottom)
            return;
        float* row = working.Address(inside.left, y);
        const bool lanes = VectorPath::StepLanesEnabled();
        for (int x = inside.left; x < inside.right; x += Lanes) {
            float e[Lanes];
            sampler.Sample(x, y, e);
            const int run = std::min(Lanes, inside.right - x);
            float* pixel = row + (x - inside.left) * step;
            if (!lanes) {
                for (int i = 0; i < run; ++i)
                    pixel[i * step] = Grained(pixel[i * step], e[i], settings);
                continue;
            }
            for (int i = 0; i < run; i += 4) {
                const int four = std::min(4, run - i);
                const __m128 S = LoadLanes(pixel + i * step, step, four);
                StoreLanes(Grained(S, _mm_loadu_ps(e + i), settings), pixel + i * step, step, four);
            }
        }
    });
}

template <typename T>
void ApplyMonochromeGrain(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                          int seedValue, const PixelRect& kept)
{
    const MonochromeGrainSettings settings =
        DeriveMonochromeGrain(*context.parameters, context.imageBounds, context.scale);
    if (settings.IsNeutral())
        return;
    const int seed =
        static_cast<int>(static_cast<std::uint32_t>(seedValue) + static_cast<std::uint32_t>(context.imageIndex));
    RenderMonochromeGrain(working, kept, settings, seed, *context.abortTester, progress);
}

template void ApplyMonochromeGrain(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, int,
                                   const PixelRect&);
template void ApplyMonochromeGrain(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, int,
                                   const PixelRect&);
template void ApplyMonochromeGrain(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, int,
                                   const PixelRect&);
