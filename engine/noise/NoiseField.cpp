/*
 * Fills seeded lattice tables and a shuffled table of evenly spaced values, then samples
 * two-dimensional noise in which each lattice corner gives a constant plus two slopes. Initialize
 * must run before any sample; it also sets the wrap periods and the pixel-to-lattice frequencies.
 * Sample scales a pixel position by those frequencies, lets NoiseAt blend its cell's four corners
 * with a fade, and clamps to [-limit, limit].
 */
#include "engine/noise/NoiseField.h"

#include "core/support/RandomGenerator.h"
#include "engine/noise/LatticeCell.h"
#include "engine/noise/LatticeShuffle.h"

#include <cmath>
#include <utility>

namespace {

// Both fades map 0, 0.5 and 1 to themselves; quintic at 0.5 gives 0.125 x ((3 - 15) x 0.5 + 10) =
// 0.5.
float QuinticFade(float t)
{
    return t * t * t * ((6.0f * t - 15.0f) * t + 10.0f);
}

float CubicFade(float t)
{
    return t * t * (3.0f - t - t);
}

} // namespace

void NoiseField::Initialize(int width, int height, int n, bool wrap, int seed, float limit, float cellSize, float scale,
                            bool quintic)
{
    this->width = width;
    this->height = height;
    tableBase = n;
    this->wrap = wrap;
    this->quintic = quintic;
    built = false;

    ShuffleLattice(permutation, hash, TableSize, n, seed);

    built = true;
    // The two extra values cover the reads of values[h + 1] and values[h + 2] when h is n - 1.
    valueCount = n + 2;
    values.assign(valueCount, 0.0f);
    this->limit = limit;

    RandomGenerator spread(seed);
    // With n = 2 and limit 1 the values are -1, -1/3, 1/3 and 1, each times 1.2, before the swaps.
    for (int j = 0; j < valueCount; ++j)
        values[j] = (-limit + static_cast<float>(static_cast<double>(limit - (-limit)) *
                                                 (static_cast<double>(j) / static_cast<double>(valueCount - 1)))) *
                    1.2f;
    for (int j = 0; j < valueCount; ++j)
        std::swap(values[j], values[spread.NextBelow(valueCount)]);

    cellSizeX = cellSize;
    cellSizeY = cellSize;
    // Width 100 with cellSize 30 rounds 3.83 down to 3 cells, stretched to 33.33 pixels each.
    if (wrap) {
        period[0] = std::max(1, FloorToInt(static_cast<float>(width) / cellSizeX + 0.5f));
        period[1] = std::max(1, FloorToInt(static_cast<float>(height) / cellSizeY + 0.5f));
        cellSizeX = static_cast<float>(width) / static_cast<float>(period[0]);
        cellSizeY = static_cast<float>(height) / static_cast<float>(period[1]);
    }
    cellSizeX /= scale;
    cellSizeY /= scale;
    frequencyX = 1.0f / cellSizeX;
    frequencyY = 1.0f / cellSizeY;
}

float NoiseField::NoiseAt(NoisePoint point, const int periods[2]) const
{
    const int ix = LatticeCell(point.x);
    const int iy = LatticeCell(point.y);
    const float fx = point.x - static_cast<float>(ix);
    const float fy = point.y - static_cast<float>(iy);
    const float gx = point.x - static_cast<float>(ix + 1);
    const float gy = point.y - static_cast<float>(iy + 1);
    const float sx = quintic ? QuinticFade(fx) : CubicFade(fx);
    const float sy = quintic ? QuinticFade(fy) : CubicFade(fy);

    int x0 = ix;
    int x1 = ix + 1;
    int y0 = iy;
    int y1 = iy + 1;
    if (wrap) {
        x0 = PositiveModulo(ix, periods[0]);
        x1 = PositiveModulo(ix + 1, periods[0]);
        y0 = PositiveModulo(iy, periods[1]);
        y1 = PositiveModulo(iy + 1, periods[1]);
    }

    const auto corner = [this](int a, int b, float dx, float dy) {
        const int h = hash[permutation[a & TableMask] ^ (b & TableMask)];
        return 0.5f * values[h] + values[h + 1] * dx + values[h + 2] * dy;
    };
    const float c00 = corner(x0, y0, fx, fy);
    const float c10 = corner(x1, y0, gx, fy);
    const float c01 = corner(x0, y1, fx, gy);
    const float c11 = corner(x1, y1, gx, gy);

    const float w00 = (1.0f - sx) * (1.0f - sy);
    const float w10 = sx * (1.0f - sy);
    const float w01 = (1.0f - sx) * sy;
    const float w11 = sx * sy;
    // NoiseFieldSampler's Blend adds in this same grouping; change both together or the vector
    // samples stop matching.
    return ((w00 * c00 + w10 * c10) + w01 * c01) + w11 * c11;
}

float NoiseField::Sample(PixelPoint point) const
{
    return NoiseField::Sample(ToFloat(point));
}

float NoiseField::Sample(NoisePoint point) const
{
    // Qualified calls skip virtual dispatch, so overrides in derived fields do not enter this
    // chain.
    return Clamp(NoiseField::SampleUnclamped(point));
}

float NoiseField::SampleUnclamped(PixelPoint point) const
{
    return NoiseField::SampleUnclamped(ToFloat(point));
}

float NoiseField::SampleUnclamped(NoisePoint point) const
{
    return NoiseAt({point.x * frequencyX, point.y * frequencyY}, period);
}
