#pragma once

#include "engine/steps/ColorAdjustments.h"

// The lane form of the colour adjustments: four RGB pixels at a time, every branch worked out for
// all lanes and each lane keeping its own, with the same operations as the pixel-by-pixel form in
// ColorAdjustments.cpp.

// How the lanes filter the colours before the saturation: not at all (done before), plainly or
// keeping the brightness.
enum class LaneFilter
{
    None,
    Plain,
    KeepingBrightness
};

// Filters the colours of count pixels, three samples each, that lie pixelStep floats apart from
// colour as mode says (filter holds the RGB filter), then changes their saturation by the factors
// of their hues.
void AdjustPixelLanes(LaneFilter mode, const SaturationFactors& factors, const float* filter, float* colour,
                      int pixelStep, int count);
