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
    static constexpr int EntryStride = 12;

    explicit ColorGrainSampler(const ColorGrainField& field);

    // out[k][i] = the clamped sum of output k at pixel (x + i, y) for i = 0 .. Lanes - 1.
    void Sample(int x, int y, float out[3][Lanes]) const;

    static bool IsVectorised();

private:
    // The clamped sums of the three outputs at pixel (x, y), one point at a time.
    void SamplePoint(int x, int y, float out[3]) const;
    void SampleVectorised(int x, int y, float out[3][Lanes]) const;

    const ColorGrainField& field;
    // The nine table entries that a hash h reads, side by side: gradient x, constant and gradient y
    // of h, h + 1 and h + 2, then three unused, EntryStride floats a hash.
    std::vector<float> entries;
};
