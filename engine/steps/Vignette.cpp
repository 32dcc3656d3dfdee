#include "engine/steps/Vignette.h"

#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "engine/noise/NoiseField.h"
#include "engine/noise/NoiseFieldSampler.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/VignetteDarkening.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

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
    const float f = static_cast<float>((static_cast<double>(feather) * 0.01 - 1.0) * 0.99);
    return f * 0.4f + 0.4f;
}

float SizeFactor(float size)
{
    return size > 0.0f ? size * 0.008f + 1.0f : size * 0.005f + 1.0f;
}

VignetteParameters MakeParameters(const VignetteSettings& settings, const PixelRect& rendered)
{
    VignetteParameters parameters;
    parameters.centreX = (rendered.left + rendered.right) / 2;
    parameters.centreY = (rendered.top + rendered.bottom) / 2;
    const float halfWidth = static_cast<float>(rendered.right - rendered.left) * 0.5f;
    const float halfHeight = static_cast<float>(rendered.bottom - rendered.top) * 0.5f;
    const float k = 1.0f / std::max(1e-7f, SizeFactor(settings.size));
    parameters.scaleX = k / halfWidth;
    parameters.scaleY = k / halfHeight;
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
    return static_cast<int>(static_cast<std::uint32_t>(seed) + 1u);
}

// Everything of the outline that does not change from pixel to pixel.
struct Outline
{
    float softness;
    bool lighten;
    float strength;
    float exponent;
    float kx;
    float ky;
};

Outline MakeOutline(const VignetteParameters& p, const PixelRect& rendered, const VignetteDarkening& darken)
{
    Outline o;
    o.softness = std::max(p.feather, 1e-7f) * 0.98f + 0.02f;
    o.lighten = p.amount < 0.0f;
    o.strength = o.lighten ? std::fabs(p.amount) : darken.Strength();

    const int width = rendered.right - rendered.left;
    const int height = rendered.bottom - rendered.top;
    const float longer = static_cast<float>(std::max(width, height));
    const float shorter = static_cast<float>(std::min(width, height));
    const float q = p.squareness;
    const float corner = std::clamp(q < 0.0f ? std::fabs(q) : 0.0f, 0.0f, 1.0f);
    o.exponent = 2.0f + 6.0f * corner;
    float alpha = 1.0f;
    float beta = 1.0f;
    if (!(q < 0.0f)) {
        alpha = (shorter / longer - 1.0f) * std::fabs(q) + 1.0f;
        beta = (longer / shorter - 1.0f) * 0.5f * q + 1.0f;
    }
    o.kx = width > height ? p.scaleX * beta : p.scaleX * alpha * beta;
    o.ky = width < height ? p.scaleY * beta : p.scaleY * alpha * beta;
    return o;
}

float Falloff(float distance, float softness)
{
    float f;
    if (distance < 1.0f - softness)
        f = 0.0f;
    else if (distance > 1.0f + softness)
        f = 1.0f;
    else {
        const float t = ((distance - 1.0f) + softness) / (softness + softness);
        f = t * t * (3.0f - t - t);
    }
    return ClampUnit(f);
}

// Decides the falloff without the three powers where the distance lies clearly below or above the
// band. The computed distance (u^e + v^e)^(1/e) stays within about 1e-6 relative of the true one
// (three powers within 1 ulp each, the sum and 1/e rounded once), so a true distance beyond a
// band edge by Margin relative gives the same falloff, 0 or 1, as the full computation. The true
// distance lies in [m, 2^(1/e) m] with m = max(u, v), and is sqrt(u^2 + v^2), taken in double,
// for the common e = 2. NaN and infinite u or v fail every test and take the full path.
class FixedFalloff
{
public:
    FixedFalloff(float exponent, float softness)
        : circle(exponent == 2.0f)
    {
        constexpr double Margin = 1e-5;
        const double inner = static_cast<double>(1.0f - softness) * (1.0 - Margin);
        const double outer = static_cast<double>(1.0f + softness) * (1.0 + Margin);
        // With a softness of 1 or more no distance lies below the band.
        if (circle) {
            innerLimit = inner > 0.0 ? inner * inner : -1.0;
            outerLimit = outer * outer;
        } else {
            innerLimit = inner > 0.0 ? inner / std::pow(2.0, 1.0 / static_cast<double>(exponent)) : -1.0;
            outerLimit = outer;
        }
    }

    // The falloff, 0 or 1, when the bounds settle it; otherwise -1.
    float operator()(float u, float v) const
    {
        // NaN when u or v is NaN, infinite when either is.
        const double sum = static_cast<double>(u) + static_cast<double>(v);
        const double measure =
            circle ? static_cast<double>(u) * u + static_cast<double>(v) * v : static_cast<double>(std::max(u, v));
        if (!std::isfinite(sum))
            return -1.0f;
        if (measure < innerLimit)
            return 0.0f;
        if (measure > outerLimit)
            return 1.0f;
        return -1.0f;
    }

private:
    bool circle;
    double innerLimit; // of u^2 + v^2 for a circle, else of m
    double outerLimit;
};

} // namespace

void RenderVignetteMask(Image<float>& image, const PixelRect& rendered, const NoiseField& offsetX,
                        const NoiseField& offsetY, const VignetteParameters& parameters, ProgressUpdateSink* progress,
                        const AbortTester& abortTester, const VignetteDarkening& darken)
{
    const Outline o = MakeOutline(parameters, rendered, darken);
    const PixelRect& bounds = image.Bounds();
    const int colourSamples = image.channels;
    const float cx = static_cast<float>(parameters.centreX);
    const float cy = static_cast<float>(parameters.centreY);
    const float inverseExponent = 1.0f / o.exponent;
    const FixedFalloff fixedFalloff(o.exponent, o.softness);
    constexpr int Lanes = NoiseFieldSampler::Lanes;
    NoiseFieldSampler samplerX(offsetX);
    NoiseFieldSampler samplerY(offsetY);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abortTester.TestAbort();
        if (progress)
            progress->Update(static_cast<double>(y - bounds.top) / static_cast<double>(bounds.bottom - bounds.top));
        float* pixel = image.Address(bounds.left, y);
        for (int left = bounds.left; left < bounds.right; left += Lanes) {
            float ox[Lanes], oy[Lanes];
            samplerX.Sample(left, y, ox);
            samplerY.Sample(left, y, oy);
            const int run = std::min(Lanes, bounds.right - left);
            for (int i = 0; i < run; ++i, pixel += image.pixelStep) {
                const int x = left + i;
                const float dx = (static_cast<float>(x) + ox[i]) - cx;
                const float dy = (static_cast<float>(y) + oy[i]) - cy;
                const float u = std::fabs((parameters.cosine * dx - parameters.sine * dy) * o.kx);
                const float v = std::fabs((parameters.cosine * dy + parameters.sine * dx) * o.ky);
                float f = fixedFalloff(u, v);
                if (f < 0.0f)
                    f = Falloff(std::pow(std::pow(u, o.exponent) + std::pow(v, o.exponent), inverseExponent),
                                o.softness);
                const float multiplier = ((1.0f - f) - 1.0f) * o.strength + 1.0f;
                for (int k = 0; k < colourSamples; ++k)
                    pixel[k] = o.lighten ? (pixel[k] - 1.0f) * multiplier + 1.0f : darken(pixel[k], f, multiplier);
            }
        }
    }
}

template <typename T>
void ApplyVignette(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<float>& working,
                   bool tileSamples)
{
    const VignetteSettings settings = ReadSettings(*context.parameters);
    // Also leaves on a NaN amount.
    if (!(std::fabs(static_cast<double>(settings.amount)) > 1e-7))
        return;

    const PixelRect& rendered = context.selectionBoundsAtRenderScale;
    const VignetteParameters parameters = MakeParameters(settings, rendered);

    const float scale = static_cast<float>(context.scale);
    const float selectionSides = static_cast<float>(context.selectionBounds.Width() + context.selectionBounds.Height());
    const float cell = std::max(1.0f, selectionSides * ((settings.distortionSize * 0.01f) * 0.49f + 0.01f));
    const float limit = ((settings.distortionAmount * 0.003f) * cell) / scale;

    const int filterWidth = context.filterBounds.Width();
    const int filterHeight = context.filterBounds.Height();
    auto offsetX = std::make_unique<NoiseField>();
    auto offsetY = std::make_unique<NoiseField>();
    offsetX->Initialize(filterWidth, filterHeight, 256, false, settings.seed, limit, cell, scale, true);
    offsetY->Initialize(filterWidth, filterHeight, 256, false, NextSeed(settings.seed), limit, cell, scale, true);

    RenderVignetteMask(working, rendered, *offsetX, *offsetY, parameters, progress, *context.abortTester,
                       tileSamples ? *VignetteDarkening::ForTileSamples<T>(parameters.amount)
                                   : *VignetteDarkening::ForTileSamples<float>(parameters.amount));
}

template void ApplyVignette(const RenderContext<unsigned char>&, ProgressUpdateSink*, Image<float>&, bool);
template void ApplyVignette(const RenderContext<unsigned short>&, ProgressUpdateSink*, Image<float>&, bool);
template void ApplyVignette(const RenderContext<float>&, ProgressUpdateSink*, Image<float>&, bool);
