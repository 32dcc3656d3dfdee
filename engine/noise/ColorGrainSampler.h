#pragma once

#include "engine/noise/ColorGrainField.h"

#include <vector>

// The clamped fractal sums of a ColorGrainField's three outputs, eight pixels of a row at a time,
// bit for bit as the point-by-point sum does. Uses AVX2 where VectorPath allows it, otherwise the
// point-by-point sum pixel by pixel.
class ColorGrainSampler
{
public:
    static constexpr int Lanes = 8;
    // The entries of a hash: gradient x, constant and gradient y of its three outputs.
    static constexpr int EntriesRead = 9;

    explicit ColorGrainSampler(const ColorGrainField& field);

    // out[k][i] = the clamped sum of output k at pixel (x + i, y) for i = 0 .. Lanes - 1.
    void Sample(int x, int y, float out[3][Lanes]) const;

    static bool IsVectorised();

private:
    // The clamped sums of the three outputs at pixel (x, y), one point at a time.
    void SamplePoint(int x, int y, float out[3]) const;
    void SampleVectorised(int x, int y, float out[3][Lanes]) const;

    const ColorGrainField& field;
    // Gradient x, constant and gradient y of every gradient index side by side, three floats an
    // index: the nine entries of a hash h (those of h, h + 1 and h + 2) start at 3h, and the table
    // is small enough to stay in the first-level cache.
    std::vector<float> entries;
    // The field's hash table as offsets into entries.
    std::vector<int> entryOffsets;
};
