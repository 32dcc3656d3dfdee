/*
 * Turns grain strength and tone percentages into the shadow, midtone and highlight amplitudes, and
 * FiniteOnly zeroes any that are not finite.
 */
#include "engine/steps/GrainToneAmounts.h"

#include "core/parameters/ParameterGetters.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"

#include <cmath>

namespace {

float Percent(const ParameterMap& map, int key)
{
    return static_cast<float>(GetDoubleParameter(map, key) * 0.01);
}

float FiniteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

GrainToneAmounts GrainToneAmounts::FiniteOnly() const
{
    return {FiniteOrZero(shadow), FiniteOrZero(midtone), FiniteOrZero(highlight)};
}

GrainToneAmounts DeriveGrainToneAmounts(const ParameterMap& map, float subPixel, float push)
{
    const float strength = Percent(map, KeyCGst);
    // Only the tone term is clamped. Example: strength 50 %, subPixel 1, CGmi 80 % and push 1 give
    // 0.5 x 1 x clamp(1.0) = 0.5.
    const auto amount = [&](int key) { return strength * subPixel * ClampUnit(Percent(map, key) + push * 0.2f); };
    return {amount(KeyCGsh), amount(KeyCGmi), amount(KeyCGhi)};
}
