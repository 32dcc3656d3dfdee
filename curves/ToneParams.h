#pragma once

// Shape of one tone value: the hyperbola h(u) = a + k / (1 - a - u) through (0, 0), (1, 1)
// and (0.5 - s*v, 0.5 + s*v). An identity shape leaves values unchanged.
struct ToneParams
{
    bool identity = true;
    float k = 0.0f;
    float a = 0.0f;

    float Apply(float u) const { return a + k / (1.0f - a - u); }
};

ToneParams MakeToneParams(float value, float strength);

// Strengths of the three shaped tone values for a given value.
float MidtoneStrength(float value);
float ShadowStrength(float value);
float HighlightStrength(float value);
