/*
 * Holds a reference to the field, a copy of its values laid out as four-float entries, and one
 * cached lattice cell per octave that outlives each call to Sample. Sample takes the AVX2 path
 * when VectorPath allows it and the field does not wrap; otherwise it calls the field's own Sample
 * pixel by pixel. The AVX2 path finds each octave's lattice cells for eight columns, reuses the
 * cached cell when all lanes share it, gathers per-lane corners otherwise, then blends, weights
 * the octaves and clamps. The entries are copied once in construction, so the field must be
 * initialised before the sampler is built.
 */
#include "engine/noise/NoiseFieldSampler.h"

#include "engine/noise/LatticeLanes.h"
#include "engine/noise/VectorPath.h"

#include <algorithm>

NoiseFieldSampler::NoiseFieldSampler(const NoiseField& field)
    : field(field)
{
    LayOutEntries();
}

NoiseFieldSampler::NoiseFieldSampler(const FBMField& field)
    : field(field)
    , fractal(&field)
{
    LayOutEntries();
}

// A stride of 4 lets LoadCorners read an entry with one 128-bit load; the unused fourth float
// keeps the last entry's load inside the vector. With fewer than two values, entries stays empty.
void NoiseFieldSampler::LayOutEntries()
{
    const int hashes = std::max(0, int(field.values.size()) - 2);
    entries.assign(size_t(hashes) * EntryStride, 0.0f);
    for (int h = 0; h < hashes; ++h) {
        float* entry = entries.data() + h * EntryStride;
        entry[0] = 0.5f * field.values[h];
        entry[1] = field.values[h + 1];
        entry[2] = field.values[h + 2];
    }
}

bool NoiseFieldSampler::IsVectorised()
{
    return VectorPath::Enabled();
}

void NoiseFieldSampler::Sample(int x, int y, float out[Lanes])
{
    // Blend and HashCorners apply no wrap periods, so a wrapping field always takes the
    // pixel-by-pixel form.
    if (IsVectorised() && !field.wrap) {
        SampleVectorised(x, y, out);
        return;
    }
    for (int i = 0; i < Lanes; ++i)
        out[i] = SamplePoint(x + i, y);
}

float NoiseFieldSampler::SamplePoint(int x, int y) const
{
    const PixelPoint point {x, y};
    // Qualified calls reach FBMField::Sample and NoiseField::Sample themselves, not an override.
    return fractal ? fractal->FBMField::Sample(point) : field.NoiseField::Sample(point);
}

void NoiseFieldSampler::LookUp(Cell& cell, int ix, int iy) const
{
    // Corners in the order HashCorners gathers them and Blend numbers them. No periods are
    // applied, as LookUp is reached only from the vector path, which skips wrapping fields.
    const int corners[4][2] = {{ix, iy}, {ix + 1, iy}, {ix, iy + 1}, {ix + 1, iy + 1}};
    for (int k = 0; k < 4; ++k) {
        const int a = corners[k][0] & NoiseField::TableMask;
        const int b = corners[k][1] & NoiseField::TableMask;
        const int h = field.hash[field.permutation[a] ^ b];
        cell.base[k] = 0.5f * field.values[h];
        cell.slopeX[k] = field.values[h + 1];
        cell.slopeY[k] = field.values[h + 2];
    }
    cell.ix = ix;
    cell.iy = iy;
    cell.valid = true;
}

namespace {

struct Corners
{
    __m256 base[4];
    __m256 slopeX[4];
    __m256 slopeY[4];
};

VELARIX_AVX2 void Broadcast(Corners& corners, const float* base, const float* slopeX, const float* slopeY)
{
    for (int k = 0; k < 4; ++k) {
        corners.base[k] = _mm256_set1_ps(base[k]);
        corners.slopeX[k] = _mm256_set1_ps(slopeX[k]);
        corners.slopeY[k] = _mm256_set1_ps(slopeY[k]);
    }
}

// The hashes of each lane's own cell's corners, gathered lane by lane.
struct CornerHashes
{
    __m256i h[4];
};

VELARIX_AVX2 CornerHashes HashCorners(const int* permutation, const int* hash, __m256i ix, __m256i iy)
{
    const __m256i mask = _mm256_set1_epi32(NoiseField::TableMask);
    const __m256i one = _mm256_set1_epi32(1);
    // The index NoiseField::NoiseAt uses: each lane's masked x goes through the permutation, is
    // XORed with the masked y and looks up hash.
    const __m256i a = _mm256_i32gather_epi32(permutation, _mm256_and_si256(ix, mask), 4);
    const __m256i b = _mm256_i32gather_epi32(permutation, _mm256_and_si256(_mm256_add_epi32(ix, one), mask), 4);
    const __m256i y0 = _mm256_and_si256(iy, mask);
    const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(iy, one), mask);
    return {{_mm256_i32gather_epi32(hash, _mm256_xor_si256(a, y0), 4),
             _mm256_i32gather_epi32(hash, _mm256_xor_si256(b, y0), 4),
             _mm256_i32gather_epi32(hash, _mm256_xor_si256(a, y1), 4),
             _mm256_i32gather_epi32(hash, _mm256_xor_si256(b, y1), 4)}};
}

// The corners of each lane's own cell: each lane's entry read whole and the entries of the eight
// lanes transposed.
VELARIX_AVX2 void LoadCorners(Corners& corners, const float* entries, const CornerHashes& hashes)
{
    for (int k = 0; k < 4; ++k) {
        alignas(32) int h[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(h), hashes.h[k]);
        const auto entry = [entries](int index) { return entries + index * NoiseFieldSampler::EntryStride; };
        // Each r holds lane i's entry in its low half and lane i + 4's in its high half, as base,
        // slopeX, slopeY, unused.
        const __m256 r0 = _mm256_loadu2_m128(entry(h[4]), entry(h[0]));
        const __m256 r1 = _mm256_loadu2_m128(entry(h[5]), entry(h[1]));
        const __m256 r2 = _mm256_loadu2_m128(entry(h[6]), entry(h[2]));
        const __m256 r3 = _mm256_loadu2_m128(entry(h[7]), entry(h[3]));
        // A 4x4 transpose within each 128-bit half: unpacklo gives base0, base1, slopeX0, slopeX1
        // and unpackhi slopeY0, slopeY1 and the unused pair; the shuffles join the r0/r1 and r2/r3
        // halves so each result holds lanes 0 to 7 in order.
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
        const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
        const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
        corners.base[k] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        corners.slopeX[k] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        corners.slopeY[k] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    }
}

// (0.5 x values[h] + values[h + 1] x dx) + values[h + 2] x dy.
VELARIX_AVX2 __m256 Corner(const Corners& corners, int k, __m256 dx, __m256 dy)
{
    // Separate rounded multiplies and adds in NoiseField::NoiseAt's grouping.
    return _mm256_add_ps(_mm256_add_ps(corners.base[k], _mm256_mul_ps(corners.slopeX[k], dx)),
                         _mm256_mul_ps(corners.slopeY[k], dy));
}

// t * t * t * ((6 t - 15) t + 10).
VELARIX_AVX2 __m256 QuinticFade(__m256 t)
{
    const __m256 inner =
        _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(6.0f), t), _mm256_set1_ps(15.0f)), t),
                      _mm256_set1_ps(10.0f));
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(t, t), t), inner);
}

// t * t * (3 - t - t).
VELARIX_AVX2 __m256 CubicFade(__m256 t)
{
    return _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(3.0f), t), t));
}

// NoiseField::NoiseAt of each lane at (px, py), in the cell (ix, iy) whose corners are given.
VELARIX_AVX2 __m256 Blend(__m256 px, __m256 py, __m256i ix, __m256i iy, const Corners& corners, bool quintic)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i oneCell = _mm256_set1_epi32(1);
    // fx is each lane's offset from its cell's lower corner, gx from the upper one.
    const __m256 fx = _mm256_sub_ps(px, _mm256_cvtepi32_ps(ix));
    const __m256 fy = _mm256_sub_ps(py, _mm256_cvtepi32_ps(iy));
    const __m256 gx = _mm256_sub_ps(px, _mm256_cvtepi32_ps(_mm256_add_epi32(ix, oneCell)));
    const __m256 gy = _mm256_sub_ps(py, _mm256_cvtepi32_ps(_mm256_add_epi32(iy, oneCell)));
    const __m256 sx = quintic ? QuinticFade(fx) : CubicFade(fx);
    const __m256 sy = quintic ? QuinticFade(fy) : CubicFade(fy);

    const __m256 c00 = Corner(corners, 0, fx, fy);
    const __m256 c10 = Corner(corners, 1, gx, fy);
    const __m256 c01 = Corner(corners, 2, fx, gy);
    const __m256 c11 = Corner(corners, 3, gx, gy);
    const __m256 w00 = _mm256_mul_ps(_mm256_sub_ps(one, sx), _mm256_sub_ps(one, sy));
    const __m256 w10 = _mm256_mul_ps(sx, _mm256_sub_ps(one, sy));
    const __m256 w01 = _mm256_mul_ps(_mm256_sub_ps(one, sx), sy);
    const __m256 w11 = _mm256_mul_ps(sx, sy);
    const __m256 first = _mm256_add_ps(_mm256_mul_ps(w00, c00), _mm256_mul_ps(w10, c10));
    return _mm256_add_ps(_mm256_add_ps(first, _mm256_mul_ps(w01, c01)), _mm256_mul_ps(w11, c11));
}

} // namespace

VELARIX_AVX2 bool NoiseFieldSampler::KeepSameCell(__m256i ix, __m256i iy, Cell& cell) const
{
    int cellX = 0;
    int cellY = 0;
    // A run that spans cells leaves the cache untouched; LookUp runs only when all lanes share a
    // cell other than the cached one.
    if (!SameCellInAllLanes(ix, iy, cellX, cellY))
        return false;
    if (!cell.valid || cell.ix != cellX || cell.iy != cellY)
        LookUp(cell, cellX, cellY);
    return true;
}

VELARIX_AVX2 void NoiseFieldSampler::SampleVectorised(int x, int y, float out[Lanes])
{
    // Octave k reads 2^k times this position plus its offset, since each pass below takes its
    // offset copy before doubling X and Y.
    __m256 X = _mm256_mul_ps(PixelColumns(x), _mm256_set1_ps(field.frequencyX));
    __m256 Y = _mm256_set1_ps(static_cast<float>(y) * field.frequencyY);
    // The arrays below hold MaxOctaves entries, so the octave count must not exceed it.
    const int count = fractal ? fractal->Octaves().count : 1;
    // Every octave's cells and corner hashes first: their table reads then overlap instead of
    // waiting for each other octave by octave.
    __m256 px[OctaveWeights::MaxOctaves];
    __m256 py[OctaveWeights::MaxOctaves];
    __m256i ix[OctaveWeights::MaxOctaves];
    __m256i iy[OctaveWeights::MaxOctaves];
    bool sameCell[OctaveWeights::MaxOctaves];
    CornerHashes hashes[OctaveWeights::MaxOctaves];
    const __m256 two = _mm256_set1_ps(2.0f);
    for (int k = 0; k < count; ++k) {
        // With frequencyX 0.1 at column 10 and the offsets OctaveWeights::Set stores, octave 0
        // reads 1.0 and octave 1 reads 2.0 + 23.1 = 25.1.
        px[k] = fractal ? _mm256_add_ps(X, _mm256_set1_ps(fractal->Octaves().offsetX[k])) : X;
        py[k] = fractal ? _mm256_add_ps(Y, _mm256_set1_ps(fractal->Octaves().offsetY[k])) : Y;
        X = _mm256_mul_ps(two, X);
        Y = _mm256_mul_ps(two, Y);
        ix[k] = LatticeCells(px[k]);
        iy[k] = LatticeCells(py[k]);
        sameCell[k] = KeepSameCell(ix[k], iy[k], cells[k]);
        // hashes[k] is filled only for octaves whose lanes span cells, and read only for those.
        if (!sameCell[k])
            hashes[k] = HashCorners(field.permutation, field.hash, ix[k], iy[k]);
    }
    // A plain NoiseField takes no amplitude weighting, only the clamp to its limit.
    if (!fractal) {
        Corners corners;
        if (sameCell[0])
            Broadcast(corners, cells[0].base, cells[0].slopeX, cells[0].slopeY);
        else
            LoadCorners(corners, entries.data(), hashes[0]);
        _mm256_storeu_ps(out, ClampedLanes(Blend(px[0], py[0], ix[0], iy[0], corners, field.quintic), field.limit));
        return;
    }
    // Octaves are added from k = 0 upwards, each times its amplitude; with a count of 0 the sum
    // stays zero before the clamp.
    __m256 sum = _mm256_setzero_ps();
    for (int k = 0; k < count; ++k) {
        Corners corners;
        if (sameCell[k])
            Broadcast(corners, cells[k].base, cells[k].slopeX, cells[k].slopeY);
        else
            LoadCorners(corners, entries.data(), hashes[k]);
        const __m256 noise = Blend(px[k], py[k], ix[k], iy[k], corners, field.quintic);
        sum = _mm256_add_ps(sum, _mm256_mul_ps(noise, _mm256_set1_ps(fractal->Octaves().amplitude[k])));
    }
    _mm256_storeu_ps(out, ClampedLanes(sum, field.limit));
}
