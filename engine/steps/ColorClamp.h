#pragma once

#include "core/image/Image.h"

// Sets every colour sample of the working image to [0, 1], NaN counting as 0; alpha, before or
// after the colour samples, is kept, and so is the padding of padded pixels. Rows of unpadded pixels
// without alpha are clamped as one run of samples, four at a time while the steps take their lanes.
void ClampColorSamples(Image<float>& working);
