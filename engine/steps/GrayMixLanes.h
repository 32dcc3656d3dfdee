#pragma once

#include "engine/steps/GrayMix.h"

// The lane form of the grey conversion: four pixels at a time, every branch worked out for all
// lanes and each lane keeping its own, hue and saturation in double two lanes at a time, with the
// same operations as the pixel-by-pixel form in GrayConversion.cpp.

// The grey values of count pixels whose colour samples start at pixel and lie step samples apart,
// written outStep floats apart from out: the first colour sample of each taken as it is, or the
// mix of the three.
template <typename T>
void GreyValueLanes(const GrayMix& mix, bool firstSampleOnly, const T* pixel, int step, float* out, int outStep,
                    int count);
