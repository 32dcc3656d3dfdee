/*
 * Turns a ratio into up to five normalised octave amplitudes and copies fixed lattice offsets for
 * every octave slot.
 */
#include "engine/noise/OctaveWeights.h"

#include <algorithm>

namespace {
constexpr float OffsetsX[OctaveWeights::MaxOctaves] = {0.0f, 23.1f, 57.5f, 117.4f, 202.2f};
constexpr float OffsetsY[OctaveWeights::MaxOctaves] = {0.0f, 32.3f, 69.2f, 138.6f, 277.7f};
} // namespace

void OctaveWeights::Set(float r, int requestedCount, Summation summation)
{
    ratio = r;
    amplitude[0] = 1.0f;
    amplitude[1] = r;
    amplitude[2] = r * r;
    amplitude[3] = r * (r * r);
    amplitude[4] = r * (r * (r * r));
    const float total = summation == Summation::Ascending
                            ? (((1.0f + amplitude[1]) + amplitude[2]) + amplitude[3]) + amplitude[4]
                            : amplitude[4] + (amplitude[3] + (amplitude[2] + (amplitude[1] + 1.0f)));

    // Amplitudes are divided by total one at a time until one falls below 0.03: r = 0.3 gives
    // 0.702, 0.211, 0.063, then 0.019, so found = 3.
    int found = 0;
    while (found < MaxOctaves) {
        amplitude[found] = amplitude[found] / total;
        if (amplitude[found] < 0.03f)
            break;
        ++found;
    }
    count = requestedCount > 0 ? std::min(requestedCount, MaxOctaves) : found;

    float sum = 0.0f;
    for (int k = 0; k < count; ++k)
        sum += amplitude[k];
    // Renormalised over count, then scaled: 0.719, 0.216 and 0.065 become 0.957, 0.287 and 0.086,
    // summing to 1.33.
    for (int k = 0; k < count; ++k)
        amplitude[k] = amplitude[k] / sum;
    for (int k = 0; k < MaxOctaves; ++k) {
        offsetX[k] = OffsetsX[k];
        offsetY[k] = OffsetsY[k];
    }
    for (int k = 0; k < count; ++k)
        amplitude[k] = amplitude[k] * 1.33f;
}
