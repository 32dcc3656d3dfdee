#pragma once

#include "core/image/Image.h"

// Sets every colour sample of the working image to [0, 1], NaN counting as 0; alpha is kept. Rows
// without alpha are clamped as one run of samples, four at a time while the steps take their lanes.
void ClampColorSamples(Image<float>& working);
