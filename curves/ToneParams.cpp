/*
 * Makes the hyperbola for a tone value and gives each value's strength.
 */
#include "curves/ToneParams.h"

#include <cmath>

ToneParams MakeToneParams(float value, float strength)
{
    const float g = 0.5f + strength * value;
    const float f = 0.5f - strength * value;
    ToneParams params;
    // With s * v near 0 the point (f, g) lies on the diagonal, so the identity shape is kept.
    if (std::fabs(g - f) < 1e-5f) {
        return params;
    }
    params.identity = false;
    params.a = g * (1.0f - f) / (g - f);
    params.k = params.a * (params.a - 1.0f);
    return params;
}

float MidtoneStrength(float)
{
    return 0.3f;
}

float ShadowStrength(float value)
{
    return value > 0.0f ? 0.14f : 0.3f;
}

float HighlightStrength(float value)
{
    return value > 0.0f ? 0.3f : 0.14f;
}
