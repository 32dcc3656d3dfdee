#pragma once

#include "engine/noise/DustNoise.h"

#include <cstdint>

// Samples one DustNoise at eight points at a time, bit for bit as DustNoise::Sample does. It keeps,
// per octave, the last lattice cell whose eight points all fell into it and that cell's corner
// values, so points walked along a row look the tables up only when they move to another cell.
// Uses AVX2 where VectorPath allows it, otherwise DustNoise::Sample point by point.
class DustNoiseSampler
{
public:
    static constexpr int Lanes = 8;

    explicit DustNoiseSampler(const DustNoise& noise);

    // out[i] = noise.Sample(xs[i], ys[i]) for i = 0 .. Lanes - 1.
    void Sample(const float* xs, const float* ys, float* out);

    static bool IsVectorised();

private:
    // The corners of one lattice cell in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1): the
    // value of each and the sign bits that negate its x and y offsets.
    struct Cell
    {
        int ix = 0;
        int iy = 0;
        bool valid = false;
        float value[4] = {};
        uint32_t signX[4] = {};
        uint32_t signY[4] = {};
    };

    void LookUp(Cell& cell, int ix, int iy) const;
    void SampleVectorised(const float* xs, const float* ys, float* out);

    const DustNoise& noise;
    Cell cells[OctaveWeights::MaxOctaves];
};
