#pragma once

#include "curves/ToneParams.h"

#include <cmath>

// The steps that bend a curve value after the spline, inline for the per-sample paths.
namespace ToneSteps {

// Clamps to [0, 1]; NaN, which no clamp can place, becomes 0.
inline float ClampUnit(float y)
{
    if (!(y >= 0.0f)) {
        return 0.0f;
    }
    return y > 1.0f ? 1.0f : y;
}

inline float ApplyContrast(float y, float t)
{
    if (t > 0.0f) {
        if (y < 0.5f) {
            return y + t * (2.0f * y * y - y);
        }
        const float r = 1.0f - y;
        return y + t * (r - 2.0f * r * r);
    }
    if (y < 0.5f) {
        return y + (-t) * (std::sqrt(0.5f * y) - y);
    }
    return y + (-t) * (1.0f - std::sqrt(0.5f * (1.0f - y)) - y);
}

inline float Shape(const ToneParams& params, float u)
{
    return params.identity ? u : ClampUnit(params.Apply(u));
}

inline float ApplyShadows(float y, const ToneParams& params)
{
    const float u = 2.0f * y;
    const float target = 0.5f * Shape(params, u);
    const float w = y < 0.0f ? 0.0f : u * u * (3.0f - 2.0f * u);
    return y + (target - y) * (1.0f - w);
}

inline float ApplyHighlights(float y, const ToneParams& params)
{
    const float u = 2.0f * y - 1.0f;
    const float target = 0.5f + 0.5f * Shape(params, u);
    const float w = y > 1.0f ? 1.0f : u * u * (3.0f - 2.0f * u);
    return y + (target - y) * w;
}

} // namespace ToneSteps
