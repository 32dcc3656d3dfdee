#pragma once

#include "engine/steps/ClampUnit.h"
#include "engine/steps/Vignette.h"

#include <algorithm>
#include <cmath>

class VignetteDarkening;

// The vignette's outline and its falloff at one pixel, which both forms of the vignette share: the
// pixel-by-pixel form in Vignette.cpp and the row forms in VignetteLanes.cpp.

// Everything of the vignette's outline that does not change from pixel to pixel.
struct VignetteOutline
{
    float softness;
    bool lighten;
    float strength;
    float exponent;
    float inverseExponent;
    float kx;
    float ky;
};

// The outline of the parameters over the rendered selection; its strength is the lightening's or
// darken's.
VignetteOutline MakeVignetteOutline(const VignetteParameters& p, const PixelRect& rendered,
                                    const VignetteDarkening& darken);

// The falloff at a distance from the centre in outline units: 0 well inside the outline, 1 well
// outside it, a smooth step across the band of half-width softness around it.
inline float Falloff(float distance, float softness)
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
inline float PowerFalloff(float uPower, float vPower, const VignetteOutline& o)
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

// The falloff of a pixel at (dx, dy) from the centre, the outline turned by the parameters' sine and
// cosine: settled by the fixed falloff where it can, otherwise by the three powers.
[[gnu::always_inline]] inline float FalloffAt(float dx, float dy, const VignetteParameters& p, const VignetteOutline& o,
                                              const FixedFalloff& fixedFalloff)
{
    const float u = std::fabs((p.cosine * dx - p.sine * dy) * o.kx);
    const float v = std::fabs((p.cosine * dy + p.sine * dx) * o.ky);
    const float value = fixedFalloff(fixedFalloff.Part(u), fixedFalloff.Part(v));
    return value < 0.0f ? PowerFalloff(std::pow(u, o.exponent), std::pow(v, o.exponent), o) : value;
}
