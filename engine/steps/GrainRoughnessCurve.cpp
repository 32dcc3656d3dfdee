/*
 * Derives the grain roughness curve from the roughness raised by push: the clamped r sets both the
 * gain and the curve's value t at 0.5, and t = 0.5 gives the identity.
 */
#include "engine/steps/GrainRoughnessCurve.h"

#include "core/parameters/ParameterGetters.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"

#include <cmath>

GrainRoughnessCurve DeriveGrainRoughnessCurve(const ParameterMap& map, float p)
{
    const float r = ClampUnit(static_cast<float>(GetDoubleParameter(map, KeyCGgo) * 0.01) + p * 0.30000001f);
    GrainRoughnessCurve curve;
    curve.gain = 0.30000001f / ((r * 0.29999998f + 0.34999999f) * 2.0f);
    const float t = r * 0.60000002f + 0.2f;
    // r = 1 gives t = 0.8, A = 4/3 and B = 4/9, so the curve is 0 at 0 and 0.8 at 0.5.
    curve.linear = std::fabs(t - 0.5f) < 1e-5f;
    if (!curve.linear) {
        curve.A = (t * 0.5f) / (t - 0.5f);
        curve.B = (0.0f - (1.0f - curve.A)) * curve.A;
    }
    return curve;
}
