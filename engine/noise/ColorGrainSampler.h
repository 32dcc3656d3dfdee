#pragma once

#include "engine/noise/ColorGrainField.h"

#include <vector>

// The clamped fractal sums of a ColorGrainField's three outputs along a run of pixels of one row,
// bit for bit as the point-by-point sum does. Uses AVX2 where VectorPath allows it, eight pixels at
// a time with the terms of the row worked out once, otherwise the point-by-point sum pixel by pixel.
class ColorGrainSampler
{
public:
    static constexpr int Lanes = 8;
    // The floats kept per gradient index: its gradient x, constant and gradient y, and a fourth
    // that pads the three to a row of four.
    static constexpr int EntryStride = 4;
    // The entries of a hash h, those of the indices h, h + 1 and h + 2 of its three outputs, one
    // row of EntryStride after another.
    static constexpr int EntriesRead = 3 * EntryStride;

    explicit ColorGrainSampler(const ColorGrainField& field);

    // out[k][i] = the clamped sum of output k at pixel (x + i, y) for i = 0 .. count - 1.
    void SampleRow(int x, int y, int count, float* const out[3]) const;

    static bool IsVectorised();

private:
    // The terms of every octave that hold along one row.
    struct RowTerms;

    // The clamped sums of the three outputs at pixel (x, y), one point at a time.
    void SamplePoint(int x, int y, float out[3]) const;
    void SampleRowVectorised(int x, int y, int count, float* const out[3]) const;
    // out[k][i] = the clamped sum of output k at pixel (x + i, row) for i = 0 .. Lanes - 1.
    void SampleLanes(int x, const RowTerms& row, float out[3][Lanes]) const;

    const ColorGrainField& field;
    // The entries of every gradient index i, EntryStride floats from EntryStride * i on, so that
    // the entries of a hash h start at EntryStride * h. The table is small enough to stay in the
    // first-level cache.
    std::vector<float> entries;
    // The field's hash table as offsets into entries.
    std::vector<int> entryOffsets;
};
