#include "engine/noise/DustNoiseSampler.h"

#include "engine/noise/LatticeLanes.h"
#include "engine/noise/VectorPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Scaled coordinates within this bound keep every octave's coordinate, offset + X * 2^i for
// i < MaxOctaves, well inside +-2^30, where a lattice cell is the plain floor.
constexpr float ModestBound = static_cast<float>(1 << (29 - OctaveWeights::MaxOctaves));

VELARIX_AVX2 __m256i Loaded(const uint32_t* lanes)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

VELARIX_AVX2 __m256 Negated(__m256 v, const uint32_t* sign)
{
    return _mm256_xor_ps(v, _mm256_castsi256_ps(Loaded(sign)));
}

// The value index of each key; the table is read 32 bits at a time and masked to its byte.
VELARIX_AVX2 __m256i ValueIndices(const uint8_t* valueIndex, __m256i keys)
{
    return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(valueIndex), keys, 1),
                            _mm256_set1_epi32(0xFF));
}

// The sign bits that negate a corner's x offset (h >= 128) and its y offset (odd h).
VELARIX_AVX2 __m256i SignsX(__m256i h)
{
    return _mm256_slli_epi32(_mm256_and_si256(h, _mm256_set1_epi32(128)), 24);
}

VELARIX_AVX2 __m256i SignsY(__m256i h)
{
    return _mm256_slli_epi32(h, 31);
}

// A corner's value: (offset x, negated for h >= 128) + value[h], then + (offset y, negated for odd h).
VELARIX_AVX2 __m256 Corner(const float* value, const uint32_t* signX, const uint32_t* signY, __m256 ox, __m256 oy)
{
    return _mm256_add_ps(_mm256_add_ps(Negated(ox, signX), _mm256_load_ps(value)), Negated(oy, signY));
}

// The lattice cell of each lane as a float. Where every coordinate is modest (finite and well
// inside +-2^30) it is the floor, which LatticeCells converts exactly; floor gives -0 only for
// -0, and offset + X, with offsets +0 or positive, is never -0.
VELARIX_AVX2 __m256 CellCoordinates(__m256 v, bool modest)
{
    return modest ? _mm256_floor_ps(v) : _mm256_cvtepi32_ps(LatticeCells(v));
}

// True when every lane lies in the cell whose coordinates x and y hold in every lane.
VELARIX_AVX2 bool InCell(__m256 cellX, __m256 cellY, const float* x, const float* y)
{
    const __m256 same = _mm256_and_ps(_mm256_cmp_ps(cellX, _mm256_load_ps(x), _CMP_EQ_OQ),
                                      _mm256_cmp_ps(cellY, _mm256_load_ps(y), _CMP_EQ_OQ));
    return _mm256_movemask_ps(same) == 0xFF;
}

// True when every lane's across equals first and its along lies from start to start + cells; the
// distance from start is then each lane's position. The differences wrap as unsigned values, so
// lanes before start count as far beyond it.
VELARIX_AVX2 bool WithinLine(__m256i along, __m256i across, int start, int first, int cells, __m256i& position)
{
    position = _mm256_sub_epi32(along, _mm256_set1_epi32(start));
    const __m256i near = _mm256_cmpeq_epi32(_mm256_min_epu32(position, _mm256_set1_epi32(cells)), position);
    return AllLanes(_mm256_and_si256(near, _mm256_cmpeq_epi32(across, _mm256_set1_epi32(first))));
}

// True when sum, widened by the reach of each octave still to come, lies at or above its floor in
// every lane, or at or below its ceiling in every lane. Octave i adds the rounded product of its
// weight and its value, whose magnitude is at most reach[i]; rounding keeps order, so adding
// reach[i] to a sum at or above the true one (or taking it from one at or below) keeps it at or
// above (below) the true sum after octave i.
VELARIX_AVX2 bool Beyond(__m256 sum, const float* reach, int octaves, const float* floor, const float* ceiling)
{
    __m256 low = sum;
    __m256 high = sum;
    for (int i = 0; i < octaves; ++i) {
        const __m256 r = _mm256_set1_ps(reach[i]);
        low = _mm256_sub_ps(low, r);
        high = _mm256_add_ps(high, r);
    }
    return _mm256_movemask_ps(_mm256_cmp_ps(low, _mm256_load_ps(floor), _CMP_GE_OQ)) == 0xFF ||
           _mm256_movemask_ps(_mm256_cmp_ps(high, _mm256_load_ps(ceiling), _CMP_LE_OQ)) == 0xFF;
}

} // namespace

// The lattice table is read 32 bits at a time, which yields lattice[ix] and lattice[ix + 1] together.
VELARIX_AVX2 void DustNoiseSampler::Gather(Corners& corners, __m256i ix, __m256i iy) const
{
    const __m256i mask = _mm256_set1_epi32(DustNoise::TableMask);
    const __m256i pair =
        _mm256_i32gather_epi32(reinterpret_cast<const int*>(noise.lattice), _mm256_and_si256(ix, mask), 2);
    const __m256i a = _mm256_and_si256(pair, _mm256_set1_epi32(0xFFFF));
    const __m256i b = _mm256_srli_epi32(pair, 16);
    const __m256i y0 = _mm256_and_si256(iy, mask);
    const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(iy, _mm256_set1_epi32(1)), mask);
    const __m256i keys[4] = {_mm256_xor_si256(a, y0), _mm256_xor_si256(b, y0), _mm256_xor_si256(a, y1),
                             _mm256_xor_si256(b, y1)};
    for (int k = 0; k < 4; ++k) {
        const __m256i h = ValueIndices(noise.valueIndex, keys[k]);
        _mm256_store_ps(corners.value[k], _mm256_i32gather_ps(noise.values.data(), h, 4));
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners.signX[k]), SignsX(h));
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners.signY[k]), SignsY(h));
    }
}

// Within a cell an octave is the table values of its corners plus their offsets from the point,
// blended with weights that sum to 1; the blended offsets add at most 1 (at the cell's centre), so
// an octave lies within the largest table value + 1. The 1/1024 covers the rounding of the blend.
DustNoiseSampler::DustNoiseSampler(const DustNoise& noise)
    : noise(noise)
{
    for (Cell& cell : cells) {
        std::fill(std::begin(cell.x), std::end(cell.x), std::numeric_limits<float>::quiet_NaN());
        std::fill(std::begin(cell.y), std::end(cell.y), std::numeric_limits<float>::quiet_NaN());
    }
    float largest = 0.0f;
    for (float value : noise.values)
        largest = std::max(largest, std::fabs(value));
    const float octaveBound = largest + (1.0f + 1.0f / 1024.0f);
    for (int i = 0; i < noise.octaves.count; ++i)
        reach[i] = std::fabs(noise.octaveWeight[i]) * octaveBound;
}

bool DustNoiseSampler::IsVectorised()
{
    return VectorPath::Enabled();
}

void DustNoiseSampler::Sample(const float* xs, const float* ys, float* out)
{
    if (IsVectorised()) {
        SampleVectorised(xs, ys, nullptr, 0, out);
        SampleVectorised(xs + Half, ys + Half, nullptr, Half, out + Half);
    } else {
        for (int i = 0; i < Lanes; ++i)
            out[i] = noise.Sample(xs[i], ys[i]);
    }
}

// In halves, the second half needs no bounds once the first did not stop; where the first stopped
// and the second does not, the first is sampled again in full.
bool DustNoiseSampler::SampleUnlessBeyond(const float* xs, const float* ys, const Bounds& bounds, float* out)
{
    if (!IsVectorised()) {
        Sample(xs, ys, out);
        return true;
    }
    if (SampleVectorised(xs, ys, &bounds, 0, out)) {
        SampleVectorised(xs + Half, ys + Half, nullptr, Half, out + Half);
        return true;
    }
    if (!SampleVectorised(xs + Half, ys + Half, &bounds, Half, out + Half))
        return false;
    SampleVectorised(xs, ys, nullptr, 0, out);
    return true;
}

VELARIX_AVX2 void DustNoiseSampler::Keep(Cell& cell, int ix, int iy) const
{
    const int a = noise.lattice[ix & DustNoise::TableMask];
    const int b = noise.lattice[(ix + 1) & DustNoise::TableMask];
    const int y0 = iy & DustNoise::TableMask;
    const int y1 = (iy + 1) & DustNoise::TableMask;
    const int keys[4] = {a ^ y0, b ^ y0, a ^ y1, b ^ y1};
    // The tables' addresses held apart from noise, which the stores below might otherwise change.
    const uint8_t* valueIndex = noise.valueIndex;
    const float* values = noise.values.data();
    Corners& corners = cell.corners;
    for (int k = 0; k < 4; ++k) {
        const uint32_t h = valueIndex[keys[k]];
        _mm256_store_ps(corners.value[k], _mm256_set1_ps(values[h]));
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners.signX[k]), _mm256_set1_epi32((h & 128u) << 24));
        _mm256_store_si256(reinterpret_cast<__m256i*>(corners.signY[k]), _mm256_set1_epi32(h << 31));
    }
    _mm256_store_ps(cell.x, _mm256_set1_ps(static_cast<float>(ix)));
    _mm256_store_ps(cell.y, _mm256_set1_ps(static_cast<float>(iy)));
}

VELARIX_AVX2 const DustNoiseSampler::Corners& DustNoiseSampler::CornersOf(int octave, __m256 cellX, __m256 cellY,
                                                                          Corners& lanes)
{
    Cell& cell = cells[octave];
    const __m256i ix = _mm256_cvttps_epi32(cellX);
    const __m256i iy = _mm256_cvttps_epi32(cellY);
    int sameX = 0;
    int sameY = 0;
    if (SameCellInAllLanes(ix, iy, sameX, sameY)) {
        Keep(cell, sameX, sameY);
        return cell.corners;
    }
    Strip& strip = strips[octave];
    if (!(strip.valid && Read(lanes, strip, ix, iy)) && !(Fit(strip, ix, iy) && Read(lanes, strip, ix, iy)))
        Gather(lanes, ix, iy);
    return lanes;
}

VELARIX_AVX2 inline void DustNoiseSampler::ReadPoints(Corners& lanes, int k, const Strip& strip, int line,
                                                      __m256i point)
{
    _mm256_store_ps(lanes.value[k], _mm256_permutevar8x32_ps(_mm256_load_ps(strip.value[line]), point));
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.signX[k]),
                       _mm256_permutevar8x32_epi32(Loaded(strip.signX[line]), point));
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.signY[k]),
                       _mm256_permutevar8x32_epi32(Loaded(strip.signY[line]), point));
}

VELARIX_AVX2 bool DustNoiseSampler::Read(Corners& lanes, const Strip& strip, __m256i ix, __m256i iy)
{
    const bool alongX = strip.alongX;
    __m256i position;
    if (!WithinLine(alongX ? ix : iy, alongX ? iy : ix, alongX ? strip.x : strip.y, alongX ? strip.y : strip.x,
                    Strip::Cells - 1, position))
        return false;
    // Corner k lies (k & 1, k >> 1) from its cell's first corner: corners 0 and 3 are the cell's
    // point on the strip's first line and the next point on its second; of corners 1 and 2, the
    // one a step along the strip is the next point on the first line, the other the cell's point
    // on the second.
    const __m256i next = _mm256_add_epi32(position, _mm256_set1_epi32(1));
    const int along = alongX ? 1 : 2;
    ReadPoints(lanes, 0, strip, 0, position);
    ReadPoints(lanes, along, strip, 0, next);
    ReadPoints(lanes, 3 - along, strip, 1, position);
    ReadPoints(lanes, 3, strip, 1, next);
    return true;
}

VELARIX_AVX2 bool DustNoiseSampler::Fit(Strip& strip, __m256i ix, __m256i iy) const
{
    const bool oneRow = AllLanes(_mm256_cmpeq_epi32(iy, _mm256_broadcastd_epi32(_mm256_castsi256_si128(iy))));
    if (!oneRow && !AllLanes(_mm256_cmpeq_epi32(ix, _mm256_broadcastd_epi32(_mm256_castsi256_si128(ix)))))
        return false;
    const __m256i along = oneRow ? ix : iy;
    const int first = _mm256_cvtsi256_si32(along);
    const int last = _mm256_extract_epi32(along, 7);
    constexpr unsigned reach = Strip::Cells - 1;
    if (static_cast<unsigned>(last) - static_cast<unsigned>(first) + reach > 2 * reach)
        return false;
    const int start = last >= first ? first : first - static_cast<int>(reach);
    strip.alongX = oneRow;
    strip.x = oneRow ? start : _mm256_cvtsi256_si32(ix);
    strip.y = oneRow ? _mm256_cvtsi256_si32(iy) : start;
    const __m256i mask = _mm256_set1_epi32(DustNoise::TableMask);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int line = 0; line < 2; ++line) {
        __m256i keys;
        if (strip.alongX) {
            const __m256i columns = _mm256_and_si256(_mm256_add_epi32(_mm256_set1_epi32(strip.x), steps), mask);
            const __m256i lattice =
                _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(noise.lattice), columns, 2),
                                 _mm256_set1_epi32(0xFFFF));
            keys = _mm256_xor_si256(lattice, _mm256_set1_epi32((strip.y + line) & DustNoise::TableMask));
        } else {
            const __m256i rows = _mm256_and_si256(_mm256_add_epi32(_mm256_set1_epi32(strip.y), steps), mask);
            keys = _mm256_xor_si256(_mm256_set1_epi32(noise.lattice[(strip.x + line) & DustNoise::TableMask]), rows);
        }
        const __m256i h = ValueIndices(noise.valueIndex, keys);
        _mm256_store_ps(strip.value[line], _mm256_i32gather_ps(noise.values.data(), h, 4));
        _mm256_store_si256(reinterpret_cast<__m256i*>(strip.signX[line]), SignsX(h));
        _mm256_store_si256(reinterpret_cast<__m256i*>(strip.signY[line]), SignsY(h));
    }
    strip.valid = true;
    return true;
}

VELARIX_AVX2 bool DustNoiseSampler::SampleVectorised(const float* xs, const float* ys, const Bounds* bounds, int first,
                                                     float* out)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 three = _mm256_set1_ps(3.0f);
    // Callers compiled without AVX write the points four at a time; read in the same halves, the
    // points come straight from those stores.
    __m256 X = _mm256_mul_ps(_mm256_loadu2_m128(xs + 4, xs), _mm256_set1_ps(noise.frequencyX));
    __m256 Y = _mm256_mul_ps(_mm256_loadu2_m128(ys + 4, ys), _mm256_set1_ps(noise.frequencyY));
    const bool modest = AllLanesWithin(X, ModestBound) && AllLanesWithin(Y, ModestBound);
    // The reach of an octave holds where its cell offsets lie in [0, 1), as they do for modest points.
    const bool bounded = modest && bounds;
    __m256 sum = _mm256_setzero_ps();
    const OctaveWeights& octaves = noise.octaves;
    for (int i = 0; i < octaves.count; ++i) {
        const __m256 fx = _mm256_add_ps(_mm256_set1_ps(octaves.offsetX[i]), X);
        const __m256 fy = _mm256_add_ps(_mm256_set1_ps(octaves.offsetY[i]), Y);
        X = _mm256_mul_ps(two, X);
        Y = _mm256_mul_ps(two, Y);

        const __m256 cellX = CellCoordinates(fx, modest);
        const __m256 cellY = CellCoordinates(fy, modest);
        const __m256 dx = _mm256_sub_ps(fx, cellX);
        const __m256 dy = _mm256_sub_ps(fy, cellY);
        const __m256 sx = _mm256_mul_ps(_mm256_mul_ps(dx, dx), _mm256_sub_ps(_mm256_sub_ps(three, dx), dx));
        const __m256 sy = _mm256_mul_ps(_mm256_mul_ps(dy, dy), _mm256_sub_ps(_mm256_sub_ps(three, dy), dy));

        // Lanes in the cell kept for this octave, usual along a row for the coarser octaves, take its
        // corners without a call.
        const Cell& cell = cells[i];
        Corners lanes;
        const Corners& corners =
            InCell(cellX, cellY, cell.x, cell.y) ? cell.corners : CornersOf(i, cellX, cellY, lanes);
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
        if (bounded && i + 1 < octaves.count &&
            Beyond(sum, reach + i + 1, octaves.count - i - 1, bounds->floor + first, bounds->ceiling + first))
            return false;
    }
    _mm256_storeu_ps(out, ClampedLanes(sum, noise.limit));
    return true;
}
