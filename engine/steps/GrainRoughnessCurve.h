#pragma once

class ParameterMap;

// The roughness curve that both films' grain bend their brightness noise by (GrainRoughness), and
// the brightness gain that goes with it.
struct GrainRoughnessCurve
{
    float gain = 0.0f;  // brightness gain
    bool linear = true; // the curve is the identity
    float A = 0.0f;     // the curve, when not linear
    float B = 0.0f;
};

// The curve of the roughness (CGgo) raised by the push fraction p (PushFraction): the roughness r, clamped to
// [0, 1], sets the gain and the curve's value t = 0.6 r + 0.2 at 0.5; t = 0.5 is the linear curve.
GrainRoughnessCurve DeriveGrainRoughnessCurve(const ParameterMap& map, float p);
