#pragma once

#include "engine/steps/ClampUnit.h"

#include <cmath>

// The contrast curve of the grey conversion, c(u) = B + A / ((1 - B) - u), clamped to [0, 1]:
// through (0, 0), (0.5, k) and (1, 1).
class ContrastCurve
{
public:
    explicit ContrastCurve(float k)
    {
        identity = std::fabs(k - 0.5f) < 1e-5f;
        if (identity)
            return;
        b = 0.5f * k / (k - 0.5f);
        a = (b - 1.0f) * b;
    }

    bool IsIdentity() const { return identity; }

    // c(u); NaN (0 / 0 at extreme contrasts) counts as 0.
    float operator()(float u) const { return ClampUnit(b + a / ((1.0f - b) - u)); }

    // The terms of c(u).
    float A() const { return a; }
    float B() const { return b; }

private:
    bool identity = true;
    float a = 0.0f;
    float b = 0.0f;
};

// How the grey conversion mixes a pixel: the channel weights, the colour contrast and its curve.
struct GrayMix
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float contrast = 0.0f;
    ContrastCurve curve {0.5f};
};
