#include "engine/steps/ColorClamp.h"

#include "engine/noise/VectorPath.h"
#include "engine/steps/ClampUnit.h"

#include <emmintrin.h>

namespace {

// ClampUnit of count samples: four at a time while the steps take their lanes, the rest (or all)
// one at a time.
void ClampRun(float* samples, int count)
{
    int i = 0;
    if (VectorPath::StepLanesEnabled()) {
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(samples + i, ClampUnit(_mm_loadu_ps(samples + i)));
    }
    for (; i < count; ++i)
        samples[i] = ClampUnit(samples[i]);
}

} // namespace

void ClampColorSamples(Image<float>& working)
{
    const PixelRect& bounds = working.Bounds();
    const bool wholeRow = working.pixelStep == working.channels;
    const int runLength = wholeRow ? bounds.Width() * working.channels : working.channels;
    const int runStep = wholeRow ? 0 : working.pixelStep;
    const int runs = wholeRow ? 1 : bounds.Width();
    const int colourStart = working.Layout().ColorStart();
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        float* run = working.Address(bounds.left, y) + colourStart;
        for (int i = 0; i < runs; ++i, run += runStep)
            ClampRun(run, runLength);
    }
}
