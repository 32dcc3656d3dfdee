/*
 * Implements three-output gradient lattice noise. The constructor shuffles the permutation and
 * hash tables from a seed. Initialize must then fill the slope and constant tables from its own
 * seed and set cell size, frequency and octave weights before Sample3 is used.
 */
#include "engine/noise/ColorGrainField.h"

#include "core/support/RandomGenerator.h"
#include "engine/noise/LatticeCell.h"
#include "engine/noise/LatticeShuffle.h"

#include <cmath>
#include <utility>

ColorGrainField::ColorGrainField(int seed)
    : gradientX(GradientCount, 0.0f)
    , gradientY(GradientCount, 0.0f)
    , constant(GradientCount, 0.0f)
{
    ShuffleLattice(permutation, hash, TableSize, HashCount, seed);
}

void ColorGrainField::Initialize(float cellX, float cellY, float limit, int seed, float ratio, float divisor,
                                 int requestedOctaves)
{
    RandomGenerator draws(seed);
    this->limit = limit;
    const auto nextAngle = [&draws] {
        // The draw is narrowed to float before it is scaled to an angle, so angles carry float
        // rounding.
        return static_cast<float>(static_cast<double>(static_cast<float>(draws.NextDouble(1.0))) * 6.283185308);
    };
    // Each pass writes the cosine and sine of one angle into two neighbouring entries. Each pair
    // therefore has length limit, or limit/2 for constants, until the shuffle below breaks the
    // pairs up.
    for (int i = 0; i < GradientCount / 2; ++i) {
        const float a = nextAngle();
        gradientX[2 * i] = std::cos(a) * limit;
        gradientX[2 * i + 1] = std::sin(a) * limit;
        const float b = nextAngle();
        gradientY[2 * i] = std::cos(b) * limit;
        gradientY[2 * i + 1] = std::sin(b) * limit;
        const float c = nextAngle();
        constant[2 * i] = (limit * 0.5f) * std::cos(c);
        constant[2 * i + 1] = (limit * 0.5f) * std::sin(c);
    }
    for (int j = 0; j < GradientCount; ++j) {
        // Changing the order of these draws changes the tables that a seed produces.
        std::swap(gradientX[j], gradientX[draws.NextBelow(GradientCount - 1)]);
        std::swap(gradientY[j], gradientY[draws.NextBelow(GradientCount - 1)]);
        std::swap(constant[j], constant[draws.NextBelow(GradientCount - 1)]);
    }

    // Example: cellX 8 and divisor 2 give a cell of 4 and a frequency of 0.25.
    cellSizeX = cellX / divisor;
    cellSizeY = cellY / divisor;
    frequencyX = 1.0f / cellSizeX;
    frequencyY = 1.0f / cellSizeY;
    octaves.Set(ratio, requestedOctaves);
}

void ColorGrainField::Sample3(NoisePoint point, float out[3]) const
{
    const int ix = LatticeCell(point.x);
    const int iy = LatticeCell(point.y);
    const float fx = point.x - static_cast<float>(ix);
    const float fy = point.y - static_cast<float>(iy);
    const float gx = point.x - static_cast<float>(ix + 1);
    const float gy = point.y - static_cast<float>(iy + 1);
    // Cubic fade: 0 at 0, 0.5 at 0.5 and 1 at 1, with zero slope at both ends.
    const float sx = fx * fx * (3.0f - fx - fx);
    const float sy = fy * fy * (3.0f - fy - fy);
    const float w00 = (1.0f - sx) * (1.0f - sy);
    const float w10 = sx * (1.0f - sy);
    const float w01 = (1.0f - sx) * sy;
    const float w11 = sx * sy;

    // Hashes are below 512 and the tables hold 516 entries, so h + k for k up to 2 stays in range.
    const int h00 = hash[permutation[ix & TableMask] ^ (iy & TableMask)];
    const int h10 = hash[permutation[(ix + 1) & TableMask] ^ (iy & TableMask)];
    const int h01 = hash[permutation[ix & TableMask] ^ ((iy + 1) & TableMask)];
    const int h11 = hash[permutation[(ix + 1) & TableMask] ^ ((iy + 1) & TableMask)];
    const auto corner = [this](int h, float dx, float dy) {
        return (gradientX[h] * dx + constant[h]) + gradientY[h] * dy;
    };
    for (int k = 0; k < 3; ++k) {
        float v = w00 * corner(h00 + k, fx, fy);
        v = v + w10 * corner(h10 + k, gx, fy);
        v = v + w01 * corner(h01 + k, fx, gy);
        v = v + w11 * corner(h11 + k, gx, gy);
        out[k] = v;
    }
}
