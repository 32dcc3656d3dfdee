/*
 * Darkens or lightens the float working image towards its edges, as a vignette whose outline can
 * be bent by two noise fields of per-pixel offsets. ApplyVignette reads the settings, leaves when
 * the amount is negligible, derives the outline's centre, scales, feather and squareness, sizes
 * the noise cells and offset limit from the selection, and seeds the two fields with consecutive
 * seeds. RenderVignetteMask builds the outline and picks a row source: PixelOutline pixel by
 * pixel, or StillOutline or DistortedOutline in lanes. MaskRows then turns each row's falloffs
 * into multipliers and applies them through Lighten or through the darkening functor, sample by
 * sample.
 */
#include "engine/steps/Vignette.h"

#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "engine/noise/NoiseField.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/VignetteDarkening.h"
#include "engine/steps/VignetteLanes.h"
#include "engine/steps/VignetteOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The vignette settings as read: every field but amount and seed is the integer parameter
// converted to float, still in its own units.
struct VignetteSettings
{
    float amount = 0.0f; // percent x 0.01
    float size = 0.0f;
    float feather = 0.0f;
    float distortionSize = 0.0f;
    float distortionAmount = 0.0f;
    float squareness = 0.0f;
    int seed = 0;
};

VignetteSettings ReadSettings(const ParameterMap& map)
{
    VignetteSettings settings;
    settings.amount = static_cast<float>(GetDoubleParameter(map, KeyVXva)) * 0.01f;
    settings.size = static_cast<float>(GetIntParameter(map, KeyVXvs));
    settings.feather = static_cast<float>(GetIntParameter(map, KeyVXvf));
    settings.distortionSize = static_cast<float>(GetIntParameter(map, KeyVXds));
    settings.distortionAmount = static_cast<float>(GetIntParameter(map, KeyVXda));
    settings.squareness = static_cast<float>(GetIntParameter(map, KeyVXrn));
    settings.seed = GetIntParameter(map, KeyRndS);
    return settings;
}

float Feather(float feather)
{
    // Maps the percent feather to 0.4 x (1 + f): 100 gives 0.4, 50 gives 0.4 x 0.505 = 0.202, and
    // 0 gives 0.004.
    const float f = static_cast<float>((static_cast<double>(feather) * 0.01 - 1.0) * 0.99);
    return f * 0.4f + 0.4f;
}

float SizeFactor(float size)
{
    // Positive sizes raise the factor faster than negative ones lower it: 100 gives 1.8, -100
    // gives 0.5, and -200 gives 0, which MakeParameters lifts to 1e-7.
    return size > 0.0f ? size * 0.008f + 1.0f : size * 0.005f + 1.0f;
}

VignetteParameters MakeParameters(const VignetteSettings& settings, const PixelRect& rendered)
{
    VignetteParameters parameters;
    // The centre is the integer midpoint of the rendered selection, truncated by integer division.
    parameters.centreX = (rendered.left + rendered.right) / 2;
    parameters.centreY = (rendered.top + rendered.bottom) / 2;
    const float halfWidth = static_cast<float>(rendered.right - rendered.left) * 0.5f;
    const float halfHeight = static_cast<float>(rendered.bottom - rendered.top) * 0.5f;
    // scaleX and scaleY are k over the half sides: a 1000-pixel-wide selection at size 0 gives
    // scaleX = 1 / 500 = 0.002, and size 100 divides that by 1.8.
    const float k = 1.0f / std::max(1e-7f, SizeFactor(settings.size));
    parameters.scaleX = k / halfWidth;
    parameters.scaleY = k / halfHeight;
    // Sine 0 and cosine 1 are the values of a zero angle.
    parameters.sine = 0.0f;
    parameters.cosine = 1.0f;
    parameters.feather = Feather(settings.feather);
    parameters.amount = settings.amount;
    parameters.squareness = settings.squareness * 0.01f;
    return parameters;
}

// Seeds wrap around in 32 bits.
int NextSeed(int seed)
{
    // Through unsigned arithmetic the largest int steps to the smallest instead of overflowing as
    // a signed sum.
    return static_cast<int>(static_cast<std::uint32_t>(seed) + 1u);
}

// The falloffs of a row pixel by pixel, each pixel's offsets sampled from the fields themselves:
// the sample-by-sample form of the row forms in VignetteLanes.h.
class PixelOutline
{
public:
    // Keeps references to the fields, parameters, outline and fixed falloff, so those must outlive
    // it; bounds is copied and the centre converted to float once.
    PixelOutline(const NoiseField& offsetX, const NoiseField& offsetY, const VignetteParameters& parameters,
                 const VignetteOutline& outline, const FixedFalloff& fixedFalloff, const PixelRect& bounds)
        : offsetX(offsetX)
        , offsetY(offsetY)
        , p(parameters)
        , o(outline)
        , fixedFalloff(fixedFalloff)
        , bounds(bounds)
        , cx(static_cast<float>(parameters.centreX))
        , cy(static_cast<float>(parameters.centreY))
    {
    }

    // f[i] = the falloff of pixel (bounds.left + i, y).
    void Falloffs(int y, float* f) const
    {
        for (int x = bounds.left; x < bounds.right; ++x) {
            const PixelPoint point {x, y};
            // Each pixel is displaced by the two fields' samples at its own position before its
            // offset from the centre is taken, so the outline bends with the noise.
            const float dx = (static_cast<float>(x) + offsetX.Sample(point)) - cx;
            const float dy = (static_cast<float>(y) + offsetY.Sample(point)) - cy;
            *f++ = FalloffAt(dx, dy, p, o, fixedFalloff);
        }
    }

private:
    const NoiseField& offsetX;
    const NoiseField& offsetY;
    const VignetteParameters& p;
    const VignetteOutline& o;
    const FixedFalloff& fixedFalloff;
    PixelRect bounds;
    float cx;
    float cy;
};

// m[i] = ((1 - f[i]) - 1) x strength + 1, four at a time while the steps take their lanes.
void Multipliers(const float* f, float* m, int count, float strength)
{
    // MultiplierLanes returns how many values it handled and the scalar loop finishes the rest, or
    // all of them when lanes are off; in exact arithmetic m is 1 - f x strength, so f 0.5 with
    // strength 0.8 gives 0.6.
    int i = VectorPath::StepLanesEnabled() ? MultiplierLanes(f, m, count, strength) : 0;
    for (; i < count; ++i)
        m[i] = ((1.0f - f[i]) - 1.0f) * strength + 1.0f;
}

// Blends the colour samples of count pixels from p on towards white: (p - 1) x m[i] + 1, a NaN
// sample kept. Rows of single-sample or RGB pixels side by side go four pixels at a time while
// the steps take their lanes.
void Lighten(float* p, const float* m, int count, int channels, int pixelStep)
{
    // Same split as Multipliers. A sample 0.2 with m 0.6 becomes -0.8 x 0.6 + 1 = 0.52; m 1 leaves
    // the sample and m 0 makes it white.
    int i = VectorPath::StepLanesEnabled() ? LightenLanes(p, m, count, channels, pixelStep) : 0;
    for (; i < count; ++i) {
        float* pixel = p + i * pixelStep;
        for (int k = 0; k < channels; ++k) {
            const float d = pixel[k] - 1.0f;
            pixel[k] = (std::isnan(d) ? d : d * m[i]) + 1.0f;
        }
    }
}

// Walks the rows of the image, each row's falloffs from outline.
template <typename Rows>
void MaskRows(Image<float>& image, Rows& outline, const VignetteOutline& o, ProgressUpdateSink* progress,
              const AbortTester& abortTester, const VignetteDarkening& darken)
{
    const PixelRect& bounds = image.Bounds();
    const int width = bounds.Width();
    // Both row buffers are sized once and reused for every row; the Rows type writes width
    // falloffs into the first.
    std::vector<float> falloffs(static_cast<size_t>(width));
    std::vector<float> multipliers(static_cast<size_t>(width));
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        // Abort and progress come before each row's work, so progress reports the share of rows
        // already finished: 0 for the first row, and never 1 inside the loop.
        abortTester.TestAbort();
        if (progress)
            progress->Update(static_cast<double>(y - bounds.top) / static_cast<double>(bounds.bottom - bounds.top));
        outline.Falloffs(y, falloffs.data());
        Multipliers(falloffs.data(), multipliers.data(), width, o.strength);
        float* row = image.Address(bounds.left, y);
        // With lighten set, the row goes through Lighten and the darkening functor is not used.
        if (o.lighten) {
            Lighten(row, multipliers.data(), width, image.channels, image.pixelStep);
            continue;
        }
        // Otherwise darken gets every sample from 0 to channels - 1 of each pixel, together with
        // that pixel's falloff and multiplier.
        for (int i = 0; i < width; ++i) {
            float* pixel = row + i * image.pixelStep;
            for (int k = 0; k < image.channels; ++k)
                pixel[k] = darken(pixel[k], falloffs[static_cast<size_t>(i)], multipliers[static_cast<size_t>(i)]);
        }
    }
}

} // namespace

void RenderVignetteMask(Image<float>& image, const PixelRect& rendered, const NoiseField& offsetX,
                        const NoiseField& offsetY, const VignetteParameters& parameters, ProgressUpdateSink* progress,
                        const AbortTester& abortTester, const VignetteDarkening& darken)
{
    // The outline and the fixed falloff are built once per call and shared by every row.
    const VignetteOutline o = MakeVignetteOutline(parameters, rendered, darken);
    const FixedFalloff fixedFalloff(o.exponent, o.softness);
    const PixelRect& bounds = image.Bounds();
    // Without lanes, every pixel samples the noise fields itself through PixelOutline.
    if (!VectorPath::StepLanesEnabled()) {
        PixelOutline outline(offsetX, offsetY, parameters, o, fixedFalloff, bounds);
        MaskRows(image, outline, o, progress, abortTester, darken);
        return;
    }
    // When StillOutline::Holds for these parameters, fields and bounds, the rows are computed
    // without the offset fields; otherwise DistortedOutline reads them.
    if (StillOutline::Holds(parameters, offsetX, offsetY, bounds)) {
        StillOutline outline(parameters, o, fixedFalloff, bounds);
        MaskRows(image, outline, o, progress, abortTester, darken);
        return;
    }
    DistortedOutline outline(offsetX, offsetY, parameters, o, fixedFalloff, bounds);
    MaskRows(image, outline, o, progress, abortTester, darken);
}

template <typename T>
void ApplyVignette(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                   bool tileSamples)
{
    const VignetteSettings settings = ReadSettings(*context.parameters);
    // Also leaves on a NaN amount.
    if (!(std::fabs(static_cast<double>(settings.amount)) > 1e-7))
        return;

    // The outline is placed on the selection at render scale, while the noise cell size below
    // comes from the unscaled selection.
    const PixelRect& rendered = context.selectionBoundsAtRenderScale;
    const VignetteParameters parameters = MakeParameters(settings, rendered);

    const float scale = static_cast<float>(context.scale);
    const float selectionSides = static_cast<float>(context.selectionBounds.Width() + context.selectionBounds.Height());
    // The cell grows with the distortion size from 1 to 50 percent of the selection's width plus
    // height, never below 1: a 1000 by 600 selection at size 50 gives 1600 x 0.255 = 408.
    const float cell = std::max(1.0f, selectionSides * ((settings.distortionSize * 0.01f) * 0.49f + 0.01f));
    // The offset limit is 0.3 percent of the cell per unit of distortion amount, divided by the
    // scale: amount 20 with that cell at scale 0.5 gives 0.06 x 408 / 0.5 = 48.96.
    const float limit = ((settings.distortionAmount * 0.003f) * cell) / scale;

    const int filterWidth = context.filterBounds.Width();
    const int filterHeight = context.filterBounds.Height();
    auto offsetX = std::make_unique<NoiseField>();
    auto offsetY = std::make_unique<NoiseField>();
    // Both fields span the filter bounds and take consecutive seeds, so the x and y offsets come
    // from different seeds.
    offsetX->Initialize(filterWidth, filterHeight, 256, false, settings.seed, limit, cell, scale, true);
    offsetY->Initialize(filterWidth, filterHeight, 256, false, NextSeed(settings.seed), limit, cell, scale, true);

    // tileSamples selects the darkening made for the tile's sample type T; otherwise the float one
    // is used.
    RenderVignetteMask(working, rendered, *offsetX, *offsetY, parameters, progress, *context.abortTester,
                       tileSamples ? *VignetteDarkening::ForTileSamples<T>(parameters.amount)
                                   : *VignetteDarkening::ForTileSamples<float>(parameters.amount));
}

// Instantiated for 8-bit, 16-bit and float contexts.
template void ApplyVignette(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, bool);
template void ApplyVignette(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, bool);
template void ApplyVignette(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, bool);
