#pragma once

#include "engine/steps/ClampUnit.h"

// Tile samples as fractions of full scale and back: 8-bit samples have full scale 255, 16-bit
// samples 32768, float samples 1.0.

inline float SampleToUnit(unsigned char v)
{
    return static_cast<float>(v) / 255.0f;
}

inline float SampleToUnit(unsigned short v)
{
    return static_cast<float>(v) * 3.0517578e-05f;
}

inline float SampleToUnit(float v)
{
    return v;
}

// The full-scale sample value of 8-bit and 16-bit tiles.
template <typename T>
inline constexpr int FullScale = sizeof(T) == 1 ? 255 : 32768;

// The sample t moved towards the target x (a fraction of full scale) by the share a. 8-bit and
// 16-bit results are clamped to [0, 1] and truncated; float results are neither.
inline unsigned char BlendSample(unsigned char t, float x, float a)
{
    const float s = SampleToUnit(t);
    const float v = ClampUnit(s + (x - s) * a);
    return static_cast<unsigned char>(static_cast<int>(v * 255.0f));
}

inline unsigned short BlendSample(unsigned short t, float x, float a)
{
    const float s = SampleToUnit(t);
    const float v = ClampUnit(s + (x - s) * a);
    return static_cast<unsigned short>(static_cast<int>(v * 32768.0f));
}

inline float BlendSample(float t, float x, float a)
{
    return t + (x - t) * a;
}
