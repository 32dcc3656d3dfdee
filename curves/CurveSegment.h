#pragma once

// One cubic piece of a channel curve, valid from x0 to x1. The value is
// c0 + c1*x + c2*x^2 + c3*x^3 in the absolute x of the curve.
struct CurveSegment
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
};
