#pragma once

class ParameterMap;

// The grain's amplitude in the shadows, the midtones and the highlights.
struct GrainToneAmounts
{
    float shadow = 0.0f;
    float midtone = 0.0f;
    float highlight = 0.0f;

    bool IsNeutral() const { return shadow == 0.0f && midtone == 0.0f && highlight == 0.0f; }

    // These amounts with each one that is not finite counted as 0.
    GrainToneAmounts FiniteOnly() const;
};

// The amounts of the grain strength (CGst) and the shadow, midtone and highlight tones (CGsh, CGmi,
// CGhi), all in percent: each strength x subPixel x clamp01(tone + push x 0.2), push being the
// push fraction (PushFraction).
GrainToneAmounts DeriveGrainToneAmounts(const ParameterMap& map, float subPixel, float push);
