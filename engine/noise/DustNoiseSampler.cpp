#include "engine/noise/DustNoiseSampler.h"

#include "engine/noise/LatticeLanes.h"
#include "engine/noise/VectorPath.h"

namespace {

constexpr uint32_t SignBit = 0x80000000u;

VELARIX_AVX2 __m256 Negated(__m256 v, __m256i sign)
{
    return _mm256_xor_ps(v, _mm256_castsi256_ps(sign));
}

// A corner's value: (offset x, negated for h >= 128) + value[h], then + (offset y, negated for odd h).
VELARIX_AVX2 __m256 Corner(__m256 value, __m256i signX, __m256i signY, __m256 ox, __m256 oy)
{
    return _mm256_add_ps(_mm256_add_ps(Negated(ox, signX), value), Negated(oy, signY));
}

struct Corners
{
    __m256 value[4];
    __m256i signX[4];
    __m256i signY[4];
};

} // namespace

DustNoiseSampler::DustNoiseSampler(const DustNoise& noise)
    : noise(noise)
{
}

bool DustNoiseSampler::IsVectorised()
{
    return VectorPath::Enabled();
}

void DustNoiseSampler::Sample(const float* xs, const float* ys, float* out)
{
    if (IsVectorised()) {
        SampleVectorised(xs, ys, out);
        return;
    }
    for (int i = 0; i < Lanes; ++i)
        out[i] = noise.Sample(xs[i], ys[i]);
}

void DustNoiseSampler::LookUp(Cell& cell, int ix, int iy) const
{
    const int a = noise.lattice[ix & DustNoise::TableMask];
    const int b = noise.lattice[(ix + 1) & DustNoise::TableMask];
    const int y0 = iy & DustNoise::TableMask;
    const int y1 = (iy + 1) & DustNoise::TableMask;
    const int keys[4] = {a ^ y0, b ^ y0, a ^ y1, b ^ y1};
    for (int k = 0; k < 4; ++k) {
        const int h = noise.valueIndex[keys[k]];
        cell.value[k] = noise.values[h];
        cell.signX[k] = h >= 128 ? SignBit : 0u;
        cell.signY[k] = (h & 1) ? SignBit : 0u;
    }
    cell.ix = ix;
    cell.iy = iy;
    cell.valid = true;
}

namespace {

VELARIX_AVX2 void Broadcast(Corners& corners, const float* value, const uint32_t* signX, const uint32_t* signY)
{
    for (int k = 0; k < 4; ++k) {
        corners.value[k] = _mm256_set1_ps(value[k]);
        corners.signX[k] = _mm256_set1_epi32(static_cast<int>(signX[k]));
        corners.signY[k] = _mm256_set1_epi32(static_cast<int>(signY[k]));
    }
}

// The corners of each lane's own cell, read from the tables lane by lane. The lattice table is read
// 32 bits at a time, which yields lattice[ix] and lattice[ix + 1] together; the value index table
// is read 32 bits at a time and masked to its byte.
VELARIX_AVX2 void Gather(Corners& corners, const uint16_t* lattice, const uint8_t* valueIndex, const float* values,
                         __m256i ix, __m256i iy)
{
    const __m256i mask = _mm256_set1_epi32(4095);
    const __m256i pair = _mm256_i32gather_epi32(reinterpret_cast<const int*>(lattice), _mm256_and_si256(ix, mask), 2);
    const __m256i a = _mm256_and_si256(pair, _mm256_set1_epi32(0xFFFF));
    const __m256i b = _mm256_srli_epi32(pair, 16);
    const __m256i y0 = _mm256_and_si256(iy, mask);
    const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(iy, _mm256_set1_epi32(1)), mask);
    const __m256i keys[4] = {_mm256_xor_si256(a, y0), _mm256_xor_si256(b, y0), _mm256_xor_si256(a, y1),
                             _mm256_xor_si256(b, y1)};
    for (int k = 0; k < 4; ++k) {
        const __m256i h = _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(valueIndex), keys[k], 1),
                                           _mm256_set1_epi32(0xFF));
        corners.value[k] = _mm256_i32gather_ps(values, h, 4);
        corners.signX[k] = _mm256_slli_epi32(_mm256_and_si256(h, _mm256_set1_epi32(128)), 24);
        corners.signY[k] = _mm256_slli_epi32(h, 31);
    }
}

} // namespace

VELARIX_AVX2 void DustNoiseSampler::SampleVectorised(const float* xs, const float* ys, float* out)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 three = _mm256_set1_ps(3.0f);
    __m256 X = _mm256_mul_ps(_mm256_loadu_ps(xs), _mm256_set1_ps(noise.frequencyX));
    __m256 Y = _mm256_mul_ps(_mm256_loadu_ps(ys), _mm256_set1_ps(noise.frequencyY));
    __m256 sum = _mm256_setzero_ps();
    const OctaveWeights& octaves = noise.octaves;
    for (int i = 0; i < octaves.count; ++i) {
        const __m256 fx = _mm256_add_ps(_mm256_set1_ps(octaves.offsetX[i]), X);
        const __m256 fy = _mm256_add_ps(_mm256_set1_ps(octaves.offsetY[i]), Y);
        X = _mm256_mul_ps(two, X);
        Y = _mm256_mul_ps(two, Y);

        const __m256i ix = LatticeCells(fx);
        const __m256i iy = LatticeCells(fy);
        const __m256 dx = _mm256_sub_ps(fx, _mm256_cvtepi32_ps(ix));
        const __m256 dy = _mm256_sub_ps(fy, _mm256_cvtepi32_ps(iy));
        const __m256 sx = _mm256_mul_ps(_mm256_mul_ps(dx, dx), _mm256_sub_ps(_mm256_sub_ps(three, dx), dx));
        const __m256 sy = _mm256_mul_ps(_mm256_mul_ps(dy, dy), _mm256_sub_ps(_mm256_sub_ps(three, dy), dy));

        // All lanes in one cell (usual along a row for the coarser octaves): its corners come from
        // the cell kept for this octave, looked up afresh when the lanes moved on together.
        Corners corners;
        Cell& cell = cells[i];
        int cellX = 0;
        int cellY = 0;
        if (SameCellInAllLanes(ix, iy, cellX, cellY)) {
            if (!cell.valid || cell.ix != cellX || cell.iy != cellY)
                LookUp(cell, cellX, cellY);
            Broadcast(corners, cell.value, cell.signX, cell.signY);
        } else {
            Gather(corners, noise.lattice, noise.valueIndex, noise.values.data(), ix, iy);
        }

        const __m256 gx = _mm256_sub_ps(dx, one);
        const __m256 gy = _mm256_sub_ps(dy, one);
        const __m256 c00 = Corner(corners.value[0], corners.signX[0], corners.signY[0], dx, dy);
        const __m256 c10 = Corner(corners.value[1], corners.signX[1], corners.signY[1], gx, dy);
        const __m256 c01 = Corner(corners.value[2], corners.signX[2], corners.signY[2], dx, gy);
        const __m256 c11 = Corner(corners.value[3], corners.signX[3], corners.signY[3], gx, gy);

        const __m256 A = _mm256_sub_ps(c00, _mm256_mul_ps(_mm256_sub_ps(c00, c10), sx));
        const __m256 v = _mm256_sub_ps(
            A, _mm256_mul_ps(sy, _mm256_add_ps(_mm256_sub_ps(A, c01), _mm256_mul_ps(sx, _mm256_sub_ps(c01, c11)))));
        sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(noise.octaveWeight[i]), v));
    }
    _mm256_storeu_ps(out, ClampedLanes(sum, noise.limit));
}
