#pragma once

#include "engine/noise/DustNoise.h"

#include <cstdint>
#include <immintrin.h>

// Samples one DustNoise at sixteen points at a time, bit for bit as DustNoise::Sample does, in
// two halves of eight lanes; runs of sixteen halve the callers' work per point. It keeps, per
// octave, the last lattice cell whose eight points all fell into it and that cell's corner values,
// so points walked along a row look the tables up only when they move to another cell. Points
// spread over a few cells of one lattice row or column take their corners from a strip of lattice
// points kept per octave, read from the tables only when the points leave it. Uses AVX2 where
// VectorPath allows it, otherwise DustNoise::Sample point by point.
//
// Callers that only need to know whether the samples pass a bound can stop early: an octave adds
// at most reach[i] to the sum or takes it away, so the octaves summed so far bound the sum of all.
class DustNoiseSampler
{
public:
    static constexpr int Lanes = 16;

    explicit DustNoiseSampler(const DustNoise& noise);

    // Bounds on each lane's sum of octaves before the clamp; a NaN bound never holds.
    struct Bounds
    {
        alignas(32) float floor[Lanes];
        alignas(32) float ceiling[Lanes];
    };

    // out[i] = noise.Sample(xs[i], ys[i]) for i = 0 .. Lanes - 1.
    void Sample(const float* xs, const float* ys, float* out);
    // As Sample, unless the octaves summed so far show every lane's sum to be at least its floor,
    // or every lane's to be at most its ceiling: then out is left alone and the result is false.
    // The point-by-point form never stops early.
    bool SampleUnlessBeyond(const float* xs, const float* ys, const Bounds& bounds, float* out);

    static bool IsVectorised();

private:
    // The lanes of the AVX2 form.
    static constexpr int Half = Lanes / 2;

    // The corners of each lane's lattice cell in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1):
    // the value of each and the sign bits that negate its x and y offsets.
    struct Corners
    {
        alignas(32) float value[4][Half];
        alignas(32) uint32_t signX[4][Half];
        alignas(32) uint32_t signY[4][Half];
    };

    // The cell kept for one octave: its lattice coordinates and its corners, the same in every
    // lane; NaN coordinates, which match no cell, until the first look-up.
    struct Cell
    {
        alignas(32) float x[Half];
        alignas(32) float y[Half];
        Corners corners;
    };

    // Eight lattice points along a row (alongX) or a column from (x, y), and the eight beside them
    // on the next row or column: the value and sign bits of each, the corners of the seven cells
    // from (x, y) along the strip.
    struct Strip
    {
        static constexpr int Cells = Half - 1;

        bool valid = false;
        bool alongX = true;
        int x = 0;
        int y = 0;
        alignas(32) float value[2][Half];
        alignas(32) uint32_t signX[2][Half];
        alignas(32) uint32_t signY[2][Half];
    };

    // The corners of each lane's cell (cellX, cellY), where they are not the kept cell: from the
    // octave's strip where it holds them, else from the tables; either the octave's newly kept
    // cell's corners or lanes.
    const Corners& CornersOf(int octave, __m256 cellX, __m256 cellY, Corners& lanes);
    // The corners of each lane's cell (ix, iy) from strip; false when a lane's cell is not in it.
    static bool Read(Corners& lanes, const Strip& strip, __m256i ix, __m256i iy);
    // Corner k of each lane's cell: the strip's point on line at each lane's point index.
    static void ReadPoints(Corners& lanes, int k, const Strip& strip, int line, __m256i point);
    // Makes the cell (ix, iy) the one kept in cell, its corners read from the tables.
    void Keep(Cell& cell, int ix, int iy) const;
    // Lays strip out along the row or column that holds every lane's cell, from the first lane's
    // cell towards the last lane's, and reads its points from the tables; false when the cells
    // are on no one row or column or the first and the last lie too far apart. Read tells
    // whether the cells between them are on the strip.
    bool Fit(Strip& strip, __m256i ix, __m256i iy) const;
    // Reads the corners of each lane's cell (ix, iy) from the tables.
    void Gather(Corners& corners, __m256i ix, __m256i iy) const;
    // Sample or SampleUnlessBeyond for the eight points from point first; false when it stopped early.
    bool SampleVectorised(const float* xs, const float* ys, const Bounds* bounds, int first, float* out);

    const DustNoise& noise;
    // The most that octave i adds to the sum or takes from it, for coordinates that keep every
    // octave within +-2^30.
    float reach[OctaveWeights::MaxOctaves] = {};
    Cell cells[OctaveWeights::MaxOctaves];
    Strip strips[OctaveWeights::MaxOctaves];
};
