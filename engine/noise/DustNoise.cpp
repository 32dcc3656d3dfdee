/*
 * Builds and samples a seeded two-dimensional lattice noise. Init shuffles a lattice permutation
 * and a byte hash table, draws the corner values, and sets the frequencies and octave weights.
 * Sample then sums the octaves, doubling the coordinates at each one, blends four corner values
 * per cell, and clamps the sum. Init must run before Sample or Limit mean anything.
 */
#include "engine/noise/DustNoise.h"

#include "core/support/RandomGenerator.h"
#include "engine/noise/LatticeCell.h"
#include "engine/noise/LatticeShuffle.h"

#include <cmath>
#include <utility>

void DustNoise::Init(float periodX, float periodY, float limit, int seed, float persistence, float divisor,
                     int octaveCount)
{
    values.assign(ValueCount, 0.0f);

    ShuffleLattice(lattice, valueIndex, TableSize, 256, seed);
    lattice[TableSize] = lattice[0];

    RandomGenerator draws(seed);
    this->limit = limit;
    const float weight = limit * 0.75f;
    // Each of the 129 draws fills an adjacent cos/sin pair, so every pair has length 0.6.
    for (int i = 0; i < ValueCount / 2; ++i) {
        const double angle = draws.NextDouble(1.0) * 6.283185308;
        values[2 * i] = static_cast<float>(std::cos(angle) * 0.6);
        values[2 * i + 1] = static_cast<float>(std::sin(angle) * 0.6);
    }
    // The shuffle uses the same generator as the angles, so the seed alone fixes the final order;
    // it separates each cos from its sin.
    for (int i = 0; i < ValueCount; ++i)
        std::swap(values[i], values[draws.NextBelow(ValueCount)]);

    // This equals divisor / period, so a period of 64 with a divisor of 4 gives 1/16.
    frequencyX = 1.0f / (periodX / divisor);
    frequencyY = 1.0f / (periodY / divisor);
    octaves.Set(persistence, octaveCount, OctaveWeights::Summation::Descending);
    for (int i = 0; i < octaves.count; ++i)
        octaveWeight[i] = octaves.amplitude[i] * weight;
}

float DustNoise::Sample(float x, float y) const
{
    float X = x * frequencyX;
    float Y = y * frequencyY;
    float sum = 0.0f;
    for (int i = 0; i < octaves.count; ++i) {
        const float fx = octaves.offsetX[i] + X;
        const float fy = octaves.offsetY[i] + Y;
        X = 2.0f * X;
        Y = 2.0f * Y;

        const int ix = LatticeCell(fx);
        const int iy = LatticeCell(fy);
        const float dx = fx - static_cast<float>(ix);
        const float dy = fy - static_cast<float>(iy);
        // The term is 3d^2 - 2d^3, written in this exact order of operations so the vectorised
        // sampler can repeat it bit for bit.
        const float sx = dx * dx * ((3.0f - dx) - dx);
        const float sy = dy * dy * ((3.0f - dy) - dy);

        const int a = lattice[ix & TableMask];
        const int b = lattice[(ix + 1) & TableMask];
        const int y0 = iy & TableMask;
        const int y1 = (iy + 1) & TableMask;
        const auto corner = [this](int h, float ox, float oy) {
            // An index h of 128 or more negates the x offset, and an odd h negates the y offset.
            return ((h >= 128 ? -ox : ox) + values[h]) + ((h & 1) ? -oy : oy);
        };
        const float c00 = corner(valueIndex[a ^ y0], dx, dy);
        const float c10 = corner(valueIndex[b ^ y0], dx - 1.0f, dy);
        const float c01 = corner(valueIndex[a ^ y1], dx, dy - 1.0f);
        const float c11 = corner(valueIndex[b ^ y1], dx - 1.0f, dy - 1.0f);

        const float A = c00 - (c00 - c10) * sx;
        // A blends the first row along x, and v blends toward the second row; with sx = 0 this is
        // c00 - sy * (c00 - c01).
        const float v = A - sy * ((A - c01) + sx * (c01 - c11));
        sum = sum + octaveWeight[i] * v;
    }
    // A NaN sum fails both comparisons and is returned unchanged.
    return sum < -limit ? -limit : (limit < sum ? limit : sum);
}
