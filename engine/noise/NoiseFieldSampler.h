#pragma once

#include "engine/noise/FBMField.h"
#include "engine/noise/OctaveWeights.h"

#include <immintrin.h>
#include <vector>

// Samples a NoiseField (one octave) or an FBMField (its octaves) at eight pixels of a row at a
// time, bit for bit as NoiseField::Sample and FBMField::Sample do. It keeps, per octave, the last
// lattice cell whose eight points all fell into it and that cell's corner values, so coarse
// lattices are looked up only when a run moves to another cell. Uses AVX2 where VectorPath allows
// it and the field does not wrap, otherwise the field's own Sample pixel by pixel.
class NoiseFieldSampler
{
public:
    static constexpr int Lanes = 8;
    static constexpr int EntryStride = 4;

    // Samples as NoiseField::Sample does.
    explicit NoiseFieldSampler(const NoiseField& field);
    // Samples as FBMField::Sample does.
    explicit NoiseFieldSampler(const FBMField& field);

    // out[i] = the field's clamped sample at pixel (x + i, y) for i = 0 .. Lanes - 1.
    void Sample(int x, int y, float out[Lanes]);

    static bool IsVectorised();

private:
    // A lattice cell's corners in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1): the constant
    // term 0.5 x values[h] and the two slopes values[h + 1] and values[h + 2] of each.
    struct Cell
    {
        int ix = 0;
        int iy = 0;
        bool valid = false;
        float base[4] = {};
        float slopeX[4] = {};
        float slopeY[4] = {};
    };

    void LayOutEntries();
    float SamplePoint(int x, int y) const;
    void LookUp(Cell& cell, int ix, int iy) const;
    // True when the cells (ix, iy) of all lanes are one; cell then holds its corners, looked up
    // when the cell changed.
    bool KeepSameCell(__m256i ix, __m256i iy, Cell& cell) const;
    void SampleVectorised(int x, int y, float out[Lanes]);

    const NoiseField& field;
    const FBMField* fractal = nullptr;
    Cell cells[OctaveWeights::MaxOctaves];
    // What a hash h reads, side by side: 0.5 x values[h], values[h + 1], values[h + 2] and one
    // unused, EntryStride floats a hash.
    std::vector<float> entries;
};
