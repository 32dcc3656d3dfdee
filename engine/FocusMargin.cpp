/*
 * Computes a margin in pixels from three radii, blur, sharpen and halation, each derived from
 * parameters and the image bounds. ComputeFocusMargin sums them, scales by 4, caps the result at
 * the image's largest side and adds 2.
 */
#include "engine/FocusMargin.h"

#include "core/ParameterGetters.h"
#include "core/SafeConversions.h"
#include "engine/ClampUnit.h"
#include "engine/FilmParameterKeys.h"
#include "engine/HostServices.h"

#include <algorithm>
#include <cmath>

namespace {

// Radii from hand-made settings can come out negative or not finite: those count as 0.
float SaneRadius(float r)
{
    return std::isfinite(r) && r > 0.0f ? r : 0.0f;
}

float MeanSide(const PixelRect& bounds)
{
    return static_cast<float>(bounds.Width() + bounds.Height()) * 0.5f;
}

} // namespace

// fiF2 gives 56, fiF3 gives 101.6 and any other value, fiF1 included, gives 24.
double FilmHeight(int filmFormat)
{
    if (filmFormat == ValuefiF2)
        return 56.0;
    if (filmFormat == ValuefiF3)
        return 101.6;
    return 24.0;
}

// Example: CFbo 50 and BWpu 1 give 0.5 + 0.2 = 0.7 before ClampUnit.
float ClampedBlurAmount(const ParameterMap& map)
{
    const float amount = static_cast<float>(GetDoubleParameter(map, KeyCFbo) * 0.01)
                         + static_cast<float>(GetDoubleParameter(map, KeyBWpu) / 3.0) * 0.6f;
    return ClampUnit(amount);
}

float ComputeBlurRadius(const ParameterMap& map, const PixelRect& imageBounds)
{
    // Written as !(x > 0) so that a NaN amount also yields radius 0.
    if (!(ClampedBlurAmount(map) > 0.0f))
        return 0.0f;

    const double r = GetDoubleParameter(map, KeyCFbr) * 0.01;
    // Curves CFbr/100 so that 0 maps to 0.3333 - 0.3333 = 0 and 1 maps to 1.3333 - 0.3333 = 1.
    const double v = 0.44444444444444453 / (1.3333333333333335 - r) - 0.33333333333333337;
    const float shape = static_cast<float>(ClampUnit(v));

    const int w = imageBounds.Width();
    const int h = imageBounds.Height();
    const float E = static_cast<float>(static_cast<double>(shape) * 0.05 * static_cast<double>(MeanSide(imageBounds)));

    float G = 0.0f;
    if (GetBoolParameter(map, KeyCGau)) {
        const double filmHeight = FilmHeight(GetIntParameter(map, KeyCGff));
        const int S = std::min(w, h);
        // Example: CGsr 100 on a 1000 by 1000 image with film height 24 gives 100 * 2.5 * (1000 /
        // 24) / 125 ≈ 83.3.
        G = static_cast<float>(GetDoubleParameter(map, KeyCGsr) * 2.5 * ((static_cast<double>(S) / filmHeight) / 125.0));
        if (1.5f > G)
            G = 1.5f;
    } else {
        G = static_cast<float>(GetDoubleParameter(map, KeyCGsa));
    }
    G = G * (static_cast<float>(GetDoubleParameter(map, KeyBWpu) / 3.0) * 0.39999998f + 1.0f);
    const float K = (G > 1.0f ? G : 1.0f) * 0.4f;
    const float opacity = static_cast<float>(GetDoubleParameter(map, KeyCFbo) * 0.01);
    // Blends from K toward E by CFbo/100: with G 83.3 and BWpu 0, K is 33.3; with E 0 and CFbo 50,
    // the radius is 16.7.
    return SaneRadius(K + opacity * (E - K));
}

int ComputeFocusMargin(const ParameterMap& map)
{
    return ComputeFocusMargin(map, HostImageBounds());
}

int ComputeFocusMargin(const ParameterMap& map, const PixelRect& imageBounds)
{
    const float blur = ComputeBlurRadius(map, imageBounds);
    const double meanSide = static_cast<double>(MeanSide(imageBounds));
    float sharpen = 0.0f;
    if (GetDoubleParameter(map, KeyCFsa) > 0)
        sharpen = SaneRadius(static_cast<float>(GetDoubleParameter(map, KeyCFsr) * 2.5e-05 * meanSide));
    float halation = 0.0f;
    if (GetDoubleParameter(map, KeyIRho) > 0) {
        halation = static_cast<float>(GetDoubleParameter(map, KeyIRhg) * 0.0002 * meanSide);
        // Also catches NaN: any halation term below 1, or not a number, becomes 1.
        if (!(halation >= 1.0f))
            halation = 1.0f;
        halation = SaneRadius(halation);
    }
    const float m = ((blur + sharpen) + halation) * 4.0f;
    // A margin never needs to reach beyond the image itself.
    const float largestSide = static_cast<float>(std::max({imageBounds.Width(), imageBounds.Height(), 0}));
    // Example: a blur of 16.7 alone gives 66.7, which rounds up to 67, plus 2 is 69.
    return CeilToInt(std::min(m, largestSide)) + 2;
}
