#pragma once

#include "engine/steps/Toning.h"

// The lane form of the toning: four pixels at a time, every branch worked out for all lanes and
// each lane keeping its own, with the same operations as the pixel-by-pixel form in Toning.cpp.

// Tones the count grey values greyStep floats apart from grey with the two inks and blends the
// first channels colour samples of the count pixels step samples apart from out towards the toned
// colours by a.
template <typename T>
void ToneLanes(const ToningInk& ink1, const ToningInk& ink2, const float* grey, int greyStep, T* out, int step,
               int channels, int count, float a);
