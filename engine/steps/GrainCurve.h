#pragma once

#include "engine/steps/ClampUnit.h"

// The tone weighting and roughness curve that both films' grain apply, one sample at a time.
// GrainCurveLanes.h holds the same on four samples.

// 0 below e, 1 above e + 0.5, x * x * (3 - x - x) with x = 2 (v - e) in between.
[[gnu::always_inline]] inline float GrainStep(float v, float e)
{
    if (v < e)
        return 0.0f;
    if (v > e + 0.5f)
        return 1.0f;
    const float x = 2.0f * (v - e);
    return x * x * (3.0f - x - x);
}

// The grain's amplitude at the tone v: the shadow amount below the middle grey, the midtone amount
// around it, the highlight amount above, each weighted by the difference of two neighbouring steps.
[[gnu::always_inline]] inline float GrainToneAmplitude(float v, float shadowAmount, float midtoneAmount,
                                                       float highlightAmount)
{
    const float below = GrainStep(v, -0.5f);
    const float dark = GrainStep(v, 0.0f);
    const float middle = GrainStep(v, 0.5f);
    const float light = GrainStep(v, 1.0f);
    return ((below - dark) * shadowAmount + (dark - middle) * midtoneAmount) + (middle - light) * highlightAmount;
}

// The roughness curve of the noise value n, odd about 0: ClampUnit(B / ((1 - A) - n) + A) for n
// from 0 up, the negated mirror below (NaN gives -0). A linear curve leaves the value as it is.
[[gnu::always_inline]] inline float GrainRoughness(float n, bool linear, float A, float B)
{
    if (linear)
        return n;
    if (n >= 0.0f)
        return ClampUnit(B / ((1.0f - A) - n) + A);
    return -ClampUnit(B / (n + (1.0f - A)) + A);
}
