#pragma once

#include "engine/steps/ColorGrain.h"

class RandomGenerator;

// The lane form of the colour grain: four pixels at a time, every branch worked out for all lanes
// and each lane keeping its own, with the same operations as the pixel-by-pixel form in
// ColorGrain.cpp and the same hue draws in the same order.

// Moves the hue, saturation and brightness of count pixels pixelStep floats apart from p by the
// noises noise[0] (hue), noise[1] (saturation) and noise[2] (brightness) of each pixel, each noise
// padded to whole runs of four; a grey pixel draws its hue first.
void GrainPixelLanes(const ColorGrainSettings& grain, const float* const noise[3], RandomGenerator& hueDraws, float* p,
                     int pixelStep, int count);

// Makes the hue draws that the grey pixels among count pixels pixelStep floats apart from p would
// make in GrainPixelLanes, leaving the pixels as they are.
void DrawGreyHueLanes(RandomGenerator& hueDraws, const float* p, int pixelStep, int count);
