#include "engine/steps/VignetteLanes.h"

#include "core/support/SelectLanes.h"
#include "engine/noise/NoiseField.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <emmintrin.h>

namespace {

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

// The span of parts for t from first to last and every offset o of size at most reach. Each
// operation rounds monotonically, so the product is monotonic in t + o and takes its extremes at
// the two ends, and its size is least at an end or, where the two ends differ in sign or one is a
// zero, at 0.
PartSpan SpanOfParts(float first, float last, float reach, float centre, float c, float k, const FixedFalloff& fixed)
{
    const float low = (c * ((first - reach) - centre)) * k;
    const float high = (c * ((last + reach) - centre)) * k;
    const bool oneSign = (low > 0.0f && high > 0.0f) || (low < 0.0f && high < 0.0f);
    const float least = oneSign ? std::min(std::fabs(low), std::fabs(high)) : 0.0f;
    return {fixed.Part(least), fixed.Part(std::max(std::fabs(low), std::fabs(high)))};
}

// (p - 1) x m + 1 of four samples at p. A NaN sample keeps its own NaN also where m is NaN,
// whichever operand order the product is given.
void LightenFour(float* p, __m128 m)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 d = _mm_sub_ps(_mm_loadu_ps(p), one);
    _mm_storeu_ps(p, _mm_add_ps(SelectLanes(_mm_cmpunord_ps(d, d), d, _mm_mul_ps(d, m)), one));
}

} // namespace

DistortedOutline::DistortedOutline(const NoiseField& offsetX, const NoiseField& offsetY,
                                   const VignetteParameters& parameters, const VignetteOutline& outline,
                                   const FixedFalloff& fixedFalloff, const PixelRect& bounds)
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

void DistortedOutline::Falloffs(int y, float* f)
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
        for (int i = 0; i < run; ++i)
            *f++ = FalloffAt((static_cast<float>(left + i) + ox[i]) - cx, (row + oy[i]) - cy, p, o, fixedFalloff);
    }
}

float DistortedOutline::Settled(int left, int run, const PartSpan& v) const
{
    const PartSpan u = SpanOfParts(static_cast<float>(left), static_cast<float>(left + run - 1), reachX, cx, p.cosine,
                                   o.kx, fixedFalloff);
    if (fixedFalloff(u.most, v.most) == 0.0f)
        return 0.0f;
    if (fixedFalloff(u.least, v.least) == 1.0f)
        return 1.0f;
    return -1.0f;
}

StillOutline::StillOutline(const VignetteParameters& parameters, const VignetteOutline& outline,
                           const FixedFalloff& fixedFalloff, const PixelRect& bounds)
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

bool StillOutline::Holds(const VignetteParameters& parameters, const NoiseField& offsetX, const NoiseField& offsetY,
                         const PixelRect& bounds)
{
    return parameters.sine == 0.0f && IsStill(offsetX, bounds) && IsStill(offsetY, bounds);
}

void StillOutline::Falloffs(int y, float* f) const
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

int MultiplierLanes(const float* f, float* m, int count, float strength)
{
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 a = _mm_set1_ps(strength);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps(m + i, _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_sub_ps(one, _mm_loadu_ps(f + i)), one), a), one));
    return i;
}

int LightenLanes(float* p, const float* m, int count, int channels, int pixelStep)
{
    int i = 0;
    if (pixelStep != channels || (channels != 1 && channels != 3))
        return i;
    for (; i + 4 <= count; i += 4) {
        const __m128 four = _mm_loadu_ps(m + i);
        float* samples = p + i * channels;
        if (channels == 1) {
            LightenFour(samples, four);
            continue;
        }
        LightenFour(samples, _mm_shuffle_ps(four, four, _MM_SHUFFLE(1, 0, 0, 0)));
        LightenFour(samples + 4, _mm_shuffle_ps(four, four, _MM_SHUFFLE(2, 2, 1, 1)));
        LightenFour(samples + 8, _mm_shuffle_ps(four, four, _MM_SHUFFLE(3, 3, 3, 2)));
    }
    return i;
}
