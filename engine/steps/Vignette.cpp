#include "engine/steps/Vignette.h"

#include "core/parameters/ParameterGetters.h"
#include "core/render/AbortTester.h"
#include "core/support/SelectLanes.h"
#include "engine/noise/NoiseField.h"
#include "engine/noise/NoiseFieldSampler.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/VignetteDarkening.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <emmintrin.h>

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
    float inverseExponent;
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
    o.inverseExponent = 1.0f / o.exponent;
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

// The falloff at distances u and v from the centre along the axes, given u^e and v^e.
float PowerFalloff(float uPower, float vPower, const Outline& o)
{
    return Falloff(std::pow(uPower + vPower, o.inverseExponent), o.softness);
}

// Decides the falloff without the three powers where the distance lies clearly below or above the
// band. The computed distance (u^e + v^e)^(1/e) stays within about 1e-6 relative of the true one
// (three powers within 1 ulp each, the sum and 1/e rounded once), so a true distance beyond a
// band edge by Margin relative gives the same falloff, 0 or 1, as the full computation. The true
// distance lies in [m, 2^(1/e) m] with m = max(u, v), and is sqrt(u^2 + v^2), taken in double,
// for the common e = 2. u and v enter through their parts, which a caller may keep for a row or
// a column. NaN and infinite u or v fail every test and take the full path.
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

    // The part of u: u^2 in double for a circle, else u widened. NaN and infinities stay so.
    double Part(float u) const { return circle ? static_cast<double>(u) * u : static_cast<double>(u); }

    // The falloff, 0 or 1, when the bounds settle it for u and v of parts a and b; otherwise -1.
    float operator()(double a, double b) const
    {
        // NaN when u or v is NaN, infinite when either is (a finite float's square is far inside
        // the double range).
        const double sum = a + b;
        if (!std::isfinite(sum))
            return -1.0f;
        const double measure = circle ? sum : std::max(a, b);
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

// True when the lattice positions of the field's samples over bounds stay well inside 2^22, which
// keeps the fade weights finite.
bool WithinReach(const NoiseField& field, const PixelRect& bounds)
{
    constexpr double Reach = 4194304.0;
    const double x =
        std::max(std::fabs(static_cast<double>(bounds.left)), std::fabs(static_cast<double>(bounds.right)));
    const double y =
        std::max(std::fabs(static_cast<double>(bounds.top)), std::fabs(static_cast<double>(bounds.bottom)));
    return x * std::fabs(static_cast<double>(field.FrequencyX())) < Reach &&
           y * std::fabs(static_cast<double>(field.FrequencyY())) < Reach;
}

// True when the field gives 0 (of either sign) at every pixel of bounds, so that adding its
// sample to float(x) leaves float(x): a field of limit 0 holds only zero values, and its blend of
// them stays a zero while the fade weights stay finite.
bool IsStill(const NoiseField& field, const PixelRect& bounds)
{
    return field.Limit() == 0.0f && WithinReach(field, bounds);
}

// True when every sample of the field over bounds is a number of size at most |limit|: its values
// are at most 1.2 |limit| in size, so with a moderate finite limit and finite fade weights the
// blends stay finite, and the clamp bounds them.
bool IsBounded(const NoiseField& field, const PixelRect& bounds)
{
    return std::fabs(field.Limit()) < 1e30f && WithinReach(field, bounds);
}

// The least and the greatest part of |(c x ((t + o) - centre)) x k| for t from first to last and
// every offset o of size at most reach. Each operation rounds monotonically, so the product is
// monotonic in t + o and takes its extremes at the two ends, and its size is least at an end or,
// where the two ends differ in sign or one is a zero, at 0.
struct PartSpan
{
    double least;
    double most;
};

PartSpan SpanOfParts(float first, float last, float reach, float centre, float c, float k, const FixedFalloff& fixed)
{
    const float low = (c * ((first - reach) - centre)) * k;
    const float high = (c * ((last + reach) - centre)) * k;
    const bool oneSign = (low > 0.0f && high > 0.0f) || (low < 0.0f && high < 0.0f);
    const float least = oneSign ? std::min(std::fabs(low), std::fabs(high)) : 0.0f;
    return {fixed.Part(least), fixed.Part(std::max(std::fabs(low), std::fabs(high)))};
}

// The falloffs of a row where the two noise fields displace the outline: two noise samples a
// pixel and, near the band, three powers. Where the outline is unrotated and the samples are
// bounded, a run of pixels whose falloff is the same fixed value for every pair of offsets within
// the bounds takes it without sampling the noise: the cross terms sine x dx and sine x dy are then
// zeros, so u and v follow from dx and dy alone, and the fixed falloff only grows with u and v.
class DistortedOutline
{
public:
    DistortedOutline(const NoiseField& offsetX, const NoiseField& offsetY, const VignetteParameters& parameters,
                     const Outline& outline, const FixedFalloff& fixedFalloff, const PixelRect& bounds)
        : samplerX(offsetX)
        , samplerY(offsetY)
        , p(parameters)
        , o(outline)
        , fixedFalloff(fixedFalloff)
        , bounds(bounds)
        , cx(static_cast<float>(parameters.centreX))
        , cy(static_cast<float>(parameters.centreY))
        , reachX(std::fabs(offsetX.Limit()))
        , reachY(std::fabs(offsetY.Limit()))
        , bounded(parameters.sine == 0.0f && std::isfinite(parameters.cosine) && std::isfinite(outline.kx) &&
                  std::isfinite(outline.ky) && IsBounded(offsetX, bounds) && IsBounded(offsetY, bounds))
    {
    }

    // f[i] = the falloff of pixel (bounds.left + i, y).
    void Falloffs(int y, float* f)
    {
        constexpr int Lanes = NoiseFieldSampler::Lanes;
        const float row = static_cast<float>(y);
        const PartSpan v = SpanOfParts(row, row, reachY, cy, p.cosine, o.ky, fixedFalloff);
        for (int left = bounds.left; left < bounds.right; left += Lanes) {
            const int run = std::min(Lanes, bounds.right - left);
            const float settled = bounded ? Settled(left, run, v) : -1.0f;
            if (settled >= 0.0f) {
                f = std::fill_n(f, run, settled);
                continue;
            }
            float ox[Lanes], oy[Lanes];
            samplerX.Sample(left, y, ox);
            samplerY.Sample(left, y, oy);
            for (int i = 0; i < run; ++i) {
                const float dx = (static_cast<float>(left + i) + ox[i]) - cx;
                const float dy = (static_cast<float>(y) + oy[i]) - cy;
                const float u = std::fabs((p.cosine * dx - p.sine * dy) * o.kx);
                const float v = std::fabs((p.cosine * dy + p.sine * dx) * o.ky);
                float value = fixedFalloff(fixedFalloff.Part(u), fixedFalloff.Part(v));
                if (value < 0.0f)
                    value = PowerFalloff(std::pow(u, o.exponent), std::pow(v, o.exponent), o);
                *f++ = value;
            }
        }
    }

private:
    // The falloff, 0 or 1, that every pixel of the run from left takes whatever its offsets,
    // given the span of v's parts of the row; otherwise -1.
    float Settled(int left, int run, const PartSpan& v) const
    {
        const PartSpan u = SpanOfParts(static_cast<float>(left), static_cast<float>(left + run - 1), reachX, cx,
                                       p.cosine, o.kx, fixedFalloff);
        if (fixedFalloff(u.most, v.most) == 0.0f)
            return 0.0f;
        if (fixedFalloff(u.least, v.least) == 1.0f)
            return 1.0f;
        return -1.0f;
    }

    NoiseFieldSampler samplerX;
    NoiseFieldSampler samplerY;
    const VignetteParameters& p;
    const Outline& o;
    const FixedFalloff& fixedFalloff;
    PixelRect bounds;
    float cx;
    float cy;
    float reachX;
    float reachY;
    bool bounded; // the run test applies
};

// The falloffs of a row of an undistorted, unrotated outline. With a sine of 0 the cross terms
// sine x dy and sine x dx are zeros, which can change only the sign of a zero that fabs drops,
// so u depends on the column alone and v on the row alone: their parts and powers are worked out
// once. A column whose mirror image about the centre has the same u takes the mirror's falloff.
class StillOutline
{
public:
    StillOutline(const VignetteParameters& parameters, const Outline& outline, const FixedFalloff& fixedFalloff,
                 const PixelRect& bounds)
        : p(parameters)
        , o(outline)
        , fixedFalloff(fixedFalloff)
        , cy(static_cast<float>(parameters.centreY))
        , columns(static_cast<size_t>(bounds.Width()))
    {
        const float cx = static_cast<float>(parameters.centreX);
        for (int i = 0; i < bounds.Width(); ++i) {
            const int x = bounds.left + i;
            Column& column = columns[static_cast<size_t>(i)];
            const float u = std::fabs((p.cosine * (static_cast<float>(x) - cx)) * o.kx);
            column.part = fixedFalloff.Part(u);
            column.power = std::pow(u, o.exponent);
            column.u = std::bit_cast<std::uint32_t>(u);
            column.same = i;
            const std::int64_t mirror = 2 * static_cast<std::int64_t>(parameters.centreX) - x;
            if (mirror >= bounds.left && mirror < x && columns[static_cast<size_t>(mirror - bounds.left)].u == column.u)
                column.same = static_cast<int>(mirror - bounds.left);
        }
    }

    // f[i] = the falloff of pixel (bounds.left + i, y).
    void Falloffs(int y, float* f) const
    {
        const float v = std::fabs((p.cosine * (static_cast<float>(y) - cy)) * o.ky);
        const double vPart = fixedFalloff.Part(v);
        const float vPower = std::pow(v, o.exponent);
        for (size_t i = 0; i < columns.size(); ++i) {
            const Column& column = columns[i];
            if (column.same != static_cast<int>(i)) {
                f[i] = f[column.same];
                continue;
            }
            const float value = fixedFalloff(column.part, vPart);
            f[i] = value < 0.0f ? PowerFalloff(column.power, vPower, o) : value;
        }
    }

private:
    // What the falloff of a column needs of u.
    struct Column
    {
        double part;
        float power;
        std::uint32_t u; // the bits
        int same;        // the first column of the row with this u
    };

    const VignetteParameters& p;
    const Outline& o;
    const FixedFalloff& fixedFalloff;
    float cy;
    std::vector<Column> columns;
};

// m[i] = ((1 - f[i]) - 1) x strength + 1, four at a time.
void Multipliers(const float* f, float* m, int count, float strength)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 a = _mm_set1_ps(strength);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(m + i, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_sub_ps(one, _mm_loadu_ps(f + i)), one), a), one));
    for (; i < count; ++i)
        m[i] = ((1.0f - f[i]) - 1.0f) * strength + 1.0f;
}

// (p - 1) x m + 1 of four samples at p. A NaN sample keeps its own NaN also where m is NaN,
// whichever operand order the product is given.
void LightenLanes(float* p, __m128 m)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 d = _mm_sub_ps(_mm_loadu_ps(p), one);
    _mm_storeu_ps(p, _mm_add_ps(SelectLanes(_mm_cmpunord_ps(d, d), d, _mm_mul_ps(d, m)), one));
}

// Blends the colour samples of count pixels from p on towards white: (p - 1) x m[i] + 1, NaN
// samples as LightenLanes treats them. Rows of single-sample or RGB pixels side by side go four
// pixels at a time.
void Lighten(float* p, const float* m, int count, int channels, int pixelStep)
{
    int i = 0;
    if (pixelStep == channels && (channels == 1 || channels == 3)) {
        for (; i + 4 <= count; i += 4) {
            const __m128 four = _mm_loadu_ps(m + i);
            float* samples = p + i * channels;
            if (channels == 1) {
                LightenLanes(samples, four);
                continue;
            }
            LightenLanes(samples, _mm_shuffle_ps(four, four, _MM_SHUFFLE(1, 0, 0, 0)));
            LightenLanes(samples + 4, _mm_shuffle_ps(four, four, _MM_SHUFFLE(2, 2, 1, 1)));
            LightenLanes(samples + 8, _mm_shuffle_ps(four, four, _MM_SHUFFLE(3, 3, 3, 2)));
        }
    }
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
void MaskRows(Image<float>& image, Rows& outline, const Outline& o, ProgressUpdateSink* progress,
              const AbortTester& abortTester, const VignetteDarkening& darken)
{
    const PixelRect& bounds = image.Bounds();
    const int width = bounds.Width();
    std::vector<float> falloffs(static_cast<size_t>(width));
    std::vector<float> multipliers(static_cast<size_t>(width));
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        abortTester.TestAbort();
        if (progress)
            progress->Update(static_cast<double>(y - bounds.top) / static_cast<double>(bounds.bottom - bounds.top));
        outline.Falloffs(y, falloffs.data());
        Multipliers(falloffs.data(), multipliers.data(), width, o.strength);
        float* row = image.Address(bounds.left, y);
        if (o.lighten) {
            Lighten(row, multipliers.data(), width, image.channels, image.pixelStep);
            continue;
        }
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
    const Outline o = MakeOutline(parameters, rendered, darken);
    const FixedFalloff fixedFalloff(o.exponent, o.softness);
    const PixelRect& bounds = image.Bounds();
    if (parameters.sine == 0.0f && IsStill(offsetX, bounds) && IsStill(offsetY, bounds)) {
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
