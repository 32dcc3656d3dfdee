#pragma once

#include "core/support/PixelRect.h"
#include "engine/noise/NoiseFieldSampler.h"
#include "engine/steps/VignetteOutline.h"

#include <cstdint>
#include <vector>

class NoiseField;

// The row forms of the vignette, which work out the falloffs of a row together, and its lanes,
// which multiply four pixels at a time. They give what the pixel-by-pixel form in Vignette.cpp
// gives, bit for bit.

// The least and the greatest part of |(c x ((t + o) - centre)) x k| for t over a run of pixels and
// every offset o within a reach.
struct PartSpan
{
    double least;
    double most;
};

// The falloffs of a row where the two noise fields displace the outline: two noise samples a
// pixel, eight pixels at a time, and, near the band, three powers. Where the outline is unrotated
// and the samples are bounded, a run of pixels whose falloff is the same fixed value for every
// pair of offsets within the bounds takes it without sampling the noise: the cross terms sine x dx
// and sine x dy are then zeros, so u and v follow from dx and dy alone, and the fixed falloff only
// grows with u and v.
class DistortedOutline
{
public:
    DistortedOutline(const NoiseField& offsetX, const NoiseField& offsetY, const VignetteParameters& parameters,
                     const VignetteOutline& outline, const FixedFalloff& fixedFalloff, const PixelRect& bounds);

    // f[i] = the falloff of pixel (bounds.left + i, y).
    void Falloffs(int y, float* f);

private:
    // The falloff, 0 or 1, that every pixel of the run from left takes whatever its offsets,
    // given the span of v's parts of the row; otherwise -1.
    float Settled(int left, int run, const PartSpan& v) const;

    NoiseFieldSampler samplerX;
    NoiseFieldSampler samplerY;
    const VignetteParameters& p;
    const VignetteOutline& o;
    const FixedFalloff& fixedFalloff;
    PixelRect bounds;
    float cx;
    float cy;
    float reachX;
    float reachY;
    bool bounded; // the run test applies
};

// The falloffs of a row of an undistorted, unrotated outline. With a sine of 0 the cross terms
// sine x dy and sine x dx are zeros, which can change only the sign of a zero that fabs drops,
// so u depends on the column alone and v on the row alone: their parts and powers are worked out
// once. A column whose mirror image about the centre has the same u takes the mirror's falloff.
class StillOutline
{
public:
    StillOutline(const VignetteParameters& parameters, const VignetteOutline& outline, const FixedFalloff& fixedFalloff,
                 const PixelRect& bounds);

    // True when the outline of the parameters is unrotated and both fields give 0 at every pixel of
    // bounds, so that it is still.
    static bool Holds(const VignetteParameters& parameters, const NoiseField& offsetX, const NoiseField& offsetY,
                      const PixelRect& bounds);

    // f[i] = the falloff of pixel (bounds.left + i, y).
    void Falloffs(int y, float* f) const;

private:
    // What the falloff of a column needs of u.
    struct Column
    {
        double part;
        float power;
        std::uint32_t u; // the bits
        int same;        // the first column of the row with this u
    };

    const VignetteParameters& p;
    const VignetteOutline& o;
    const FixedFalloff& fixedFalloff;
    float cy;
    std::vector<Column> columns;
};

// The multipliers m[i] = ((1 - f[i]) - 1) x strength + 1 of the falloffs f of whole groups of
// four; returns how many it took.
int MultiplierLanes(const float* f, float* m, int count, float strength);

// Blends the colour samples of whole groups of four pixels from p on towards white,
// (p - 1) x m[i] + 1 with a NaN sample kept, where the row's pixels of one or three samples lie
// side by side; returns how many pixels it took.
int LightenLanes(float* p, const float* m, int count, int channels, int pixelStep);
