#pragma once

#include "engine/noise/ColorGrainField.h"

#include <vector>

// The clamped fractal sums of a ColorGrainField's three outputs along runs of pixels of a few rows,
// bit for bit as the point-by-point sum does. Uses AVX2 where VectorPath allows it, otherwise the
// point-by-point sum pixel by pixel. The AVX2 form takes eight pixels of a column at a time down
// the rows: the terms of each row and of each column are worked out once, and the entries of the
// corners on a lattice row are read once for all the pixel rows whose cells lie next to it, as the
// cells of the coarser octaves span several pixel rows.
class ColorGrainSampler
{
public:
    static constexpr int Lanes = 8;
    // The floats kept per gradient index: its gradient x, constant and gradient y, and a fourth
    // that pads the three to a row of four.
    static constexpr int EntryStride = 4;
    // The most rows one call samples.
    static constexpr int BlockRows = 8;

    explicit ColorGrainSampler(const ColorGrainField& field);

    // out[r][k][i] = the clamped sum of output k at pixel (x + i, y + r) for i = 0 .. count - 1 and
    // r = 0 .. rows - 1, rows from 1 to BlockRows.
    void SampleRows(int x, int y, int count, int rows, float* const out[][3]) const;

    static bool IsVectorised();

private:
    // The clamped sums of the three outputs at pixel (x, y), one point at a time.
    void SamplePoint(int x, int y, float out[3]) const;
    void SampleRowsVectorised(int x, int y, int count, int rows, float* const out[][3]) const;

    const ColorGrainField& field;
    // The entries of every gradient index i, EntryStride floats from EntryStride * i on, so that
    // the entries of a hash h (those of the indices h, h + 1 and h + 2 of its three outputs) start
    // at EntryStride * h. The table is small enough to stay in the first-level cache.
    std::vector<float> entries;
    // The field's hash table as offsets into entries.
    std::vector<int> entryOffsets;
};
