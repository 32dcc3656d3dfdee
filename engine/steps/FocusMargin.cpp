/*
 * Works out, from the parameter map and the host image bounds, the pixel radii of the focus blur,
 * the sharpening and the halation, and sums them into the margin a tile needs around it.
 * ComputeFocusMargin drives the rest: the blur radius blends a grain-sized floor from
 * PushedGrainSize towards a share of the mean image side, and the grain size itself rests on the
 * film format's height. Every function reads the map afresh and keeps no state, so they can be
 * called in any order.
 */
#include "engine/steps/FocusMargin.h"

#include "core/parameters/ParameterGetters.h"
#include "core/support/SafeConversions.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/Halation.h"
#include "engine/steps/PushFraction.h"

#include <algorithm>
#include <cmath>

namespace {

// Radii from hand-made settings can come out negative or not finite: those count as 0.
float SaneRadius(float r)
{
    // NaN fails both tests, so it also comes out as 0.
    return std::isfinite(r) && r > 0.0f ? r : 0.0f;
}

float MeanSide(const PixelRect& bounds)
{
    return static_cast<float>(bounds.Width() + bounds.Height()) * 0.5f;
}

} // namespace

// Any format other than these two list values gets the 135 film's 24 mm.
double FilmHeight(int filmFormat)
{
    if (filmFormat == ValuefiF2)
        return 56.0;
    if (filmFormat == ValuefiF3)
        return 101.6;
    return 24.0;
}

float ClampedBlurAmount(const ParameterMap& map)
{
    // CFbo is in percent; each unit of push fraction adds another 0.6 before the clamp.
    const float amount = static_cast<float>(GetDoubleParameter(map, KeyCFbo) * 0.01) + PushFraction(map) * 0.6f;
    return ClampUnit(amount);
}

float PushedGrainSize(const ParameterMap& map, const PixelRect& imageBounds)
{
    float size = 0.0f;
    if (GetBoolParameter(map, KeyCGau)) {
        const int shorter = std::min(imageBounds.Width(), imageBounds.Height());
        const double height = FilmHeight(GetIntParameter(map, KeyCGff));
        const float g = static_cast<float>(GetDoubleParameter(map, KeyCGsr) * 2.5 *
                                           ((static_cast<double>(shorter) / height) / 125.0));
        // Example: a shorter side of 3000 px on 24 mm film gives 125 px per mm, /125 = 1, so g =
        // 2.5 x CGsr; CGsr = 0.4 gives 1.0, lifted to the 1.5 floor.
        size = 1.5f > g ? 1.5f : g;
    } else {
        size = static_cast<float>(GetDoubleParameter(map, KeyCGsa));
    }
    const float push = PushFraction(map);
    // A push fraction of 1 grows the grain by 1.4 times.
    return size * (push * 0.39999998f + 1.0f);
}

float ComputeBlurRadius(const ParameterMap& map, const PixelRect& imageBounds)
{
    // The negated test also returns 0 for a NaN amount.
    if (!(ClampedBlurAmount(map) > 0.0f))
        return 0.0f;

    const double r = GetDoubleParameter(map, KeyCFbr) * 0.01;
    // This maps r = 0 to 0, r = 0.5 to 0.2 and r = 1 to 1. An r above 4/3 makes the value
    // negative, and the clamp holds it at 0.
    const double v = 0.44444444444444453 / (1.3333333333333335 - r) - 0.33333333333333337;
    const float shape = static_cast<float>(ClampUnit(v));

    // Example: a 2000 x 1000 image has a mean side of 1500, so a shape of 1 gives 75 px.
    const float E = static_cast<float>(static_cast<double>(shape) * 0.05 * static_cast<double>(MeanSide(imageBounds)));

    const float G = PushedGrainSize(map, imageBounds);
    const float K = (G > 1.0f ? G : 1.0f) * 0.4f;
    const float opacity = static_cast<float>(GetDoubleParameter(map, KeyCFbo) * 0.01);
    // An opacity of 0 keeps the floor K, and 100 % reaches E. The opacity is not clamped, so
    // SaneRadius catches a negative or non-finite result.
    return SaneRadius(K + opacity * (E - K));
}

float SharpenRadius(const ParameterMap& map, const PixelRect& imageBounds)
{
    return static_cast<float>(GetDoubleParameter(map, KeyCFsr) * 2.5e-05 * static_cast<double>(MeanSide(imageBounds)));
}

int ComputeFocusMargin(const ParameterMap& map, const PixelRect& imageBounds)
{
    const float blur = ComputeBlurRadius(map, imageBounds);
    // SharpenRadius is unchecked, so its result is sanitised here, and only while the sharpening
    // amount is positive.
    const float sharpen = GetDoubleParameter(map, KeyCFsa) > 0 ? SaneRadius(SharpenRadius(map, imageBounds)) : 0.0f;
    // Once the halation opacity is positive, HalationRadius returns at least 1 px.
    const float halation = GetDoubleParameter(map, KeyIRho) > 0
                               ? SaneRadius(HalationRadius(GetDoubleParameter(map, KeyIRhg), imageBounds))
                               : 0.0f;
    // Example: a blur of 0.6 px with no sharpening or halation gives 2.4, rounded up to 3 plus 2,
    // which makes a margin of 5.
    const float m = ((blur + sharpen) + halation) * 4.0f;
    // A margin never needs to reach beyond the image itself.
    const float largestSide = static_cast<float>(std::max({imageBounds.Width(), imageBounds.Height(), 0}));
    // The 0 in the max guards against negative bounds sizes.
    return CeilToInt(std::min(m, largestSide)) + 2;
}
