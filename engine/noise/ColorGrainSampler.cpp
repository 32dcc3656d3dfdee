#include "engine/noise/ColorGrainSampler.h"

#include "engine/noise/LatticeLanes.h"
#include "engine/noise/VectorPath.h"

#include <algorithm>

ColorGrainSampler::ColorGrainSampler(const ColorGrainField& field)
    : field(field)
{
    static_assert(ColorGrainField::HashCount - 1 + 2 < ColorGrainField::GradientCount);
    entries.resize(EntryStride * ColorGrainField::GradientCount, 0.0f);
    for (int i = 0; i < ColorGrainField::GradientCount; ++i) {
        entries[EntryStride * i] = field.gradientX[i];
        entries[EntryStride * i + 1] = field.constant[i];
        entries[EntryStride * i + 2] = field.gradientY[i];
    }
    entryOffsets.resize(ColorGrainField::TableSize);
    for (int i = 0; i < ColorGrainField::TableSize; ++i)
        entryOffsets[i] = EntryStride * field.hash[i];
}

bool ColorGrainSampler::IsVectorised()
{
    return VectorPath::Enabled();
}

void ColorGrainSampler::SampleRows(int x, int y, int count, int rows, float* const out[][3]) const
{
    if (IsVectorised()) {
        SampleRowsVectorised(x, y, count, rows, out);
        return;
    }
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < count; ++i) {
            float e[3];
            SamplePoint(x + i, y + r, e);
            for (int k = 0; k < 3; ++k)
                out[r][k][i] = e[k];
        }
}

void ColorGrainSampler::SamplePoint(int x, int y, float out[3]) const
{
    const OctaveWeights& octaves = field.octaves;
    float xs = static_cast<float>(x) * field.frequencyX;
    float ys = field.frequencyY * static_cast<float>(y);
    out[0] = out[1] = out[2] = 0.0f;
    for (int k = 0; k < octaves.count; ++k) {
        float o[3];
        field.Sample3(NoisePoint {xs + octaves.offsetX[k], ys + octaves.offsetY[k]}, o);
        for (int i = 0; i < 3; ++i)
            out[i] += o[i] * octaves.amplitude[k];
        xs = 2.0f * xs;
        ys = 2.0f * ys;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = std::clamp(out[i], -field.limit, field.limit);
}

namespace {

constexpr int Lanes = ColorGrainSampler::Lanes;
constexpr int MaxOctaves = OctaveWeights::MaxOctaves;

// The terms of an octave that hold along a row: its lattice row iy, the row's offsets from the
// lattice rows iy and iy + 1, its fade and 1 less the fade.
struct RowOctave
{
    int iy;
    __m256 fy;
    __m256 gy;
    __m256 sy;
    __m256 oneMinusSy;
};

// The terms of an octave that hold down the columns of eight pixels: the permutation entries of
// their lattice columns ix and ix + 1, their offsets from those, their fade and 1 less the fade.
struct ColumnOctave
{
    __m256i a;
    __m256i b;
    __m256 fx;
    __m256 gx;
    __m256 sx;
    __m256 oneMinusSx;
};

// Gradient x, constant and gradient y of the three outputs at the corners that the cells of eight
// pixels have on one lattice row, at the cells' left and right columns; and the corners' entry
// offsets, kept in memory until the entries are read, from where they are read lane by lane.
struct LatticeLine
{
    __m256 at[2][9];
    alignas(32) int offsets[2][Lanes];
    bool pending = false;
};

// The two lattice rows that an octave's cells last found, number and number + 1: lines[top] and
// lines[1 - top]; none before the first.
struct LineCache
{
    bool valid = false;
    int number = 0;
    int top = 0;
    LatticeLine lines[2];
};

// t * t * (3 - t - t).
VELARIX_AVX2 __m256 CubicFade(__m256 t)
{
    return _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(3.0f), t), t));
}

// The row terms of an octave whose row coordinate is py in every lane.
VELARIX_AVX2 RowOctave RowTerms(__m256 py)
{
    const __m256i iy = LatticeCells(py);
    RowOctave row;
    row.iy = _mm256_cvtsi256_si32(iy);
    row.fy = _mm256_sub_ps(py, _mm256_cvtepi32_ps(iy));
    row.gy = _mm256_sub_ps(py, _mm256_cvtepi32_ps(_mm256_add_epi32(iy, _mm256_set1_epi32(1))));
    row.sy = CubicFade(row.fy);
    row.oneMinusSy = _mm256_sub_ps(_mm256_set1_ps(1.0f), row.sy);
    return row;
}

// The column terms of an octave whose column coordinates are px.
VELARIX_AVX2 ColumnOctave ColumnTerms(const int* permutation, __m256 px)
{
    const __m256i mask = _mm256_set1_epi32(ColorGrainField::TableMask);
    const __m256i ix = LatticeCells(px);
    const __m256i next = _mm256_add_epi32(ix, _mm256_set1_epi32(1));
    ColumnOctave column;
    column.a = _mm256_i32gather_epi32(permutation, _mm256_and_si256(ix, mask), 4);
    column.b = _mm256_i32gather_epi32(permutation, _mm256_and_si256(next, mask), 4);
    column.fx = _mm256_sub_ps(px, _mm256_cvtepi32_ps(ix));
    column.gx = _mm256_sub_ps(px, _mm256_cvtepi32_ps(next));
    column.sx = CubicFade(column.fx);
    column.oneMinusSx = _mm256_sub_ps(_mm256_set1_ps(1.0f), column.sx);
    return column;
}

// The first three of the four floats from + index[i] on for the eight lanes i, transposed: one
// vector each.
VELARIX_AVX2 inline void TransposeThree(const float* from, const int* index, __m256 out[3])
{
    const __m256 r0 = _mm256_loadu2_m128(from + index[4], from + index[0]);
    const __m256 r1 = _mm256_loadu2_m128(from + index[5], from + index[1]);
    const __m256 r2 = _mm256_loadu2_m128(from + index[6], from + index[2]);
    const __m256 r3 = _mm256_loadu2_m128(from + index[7], from + index[3]);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
    const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
    out[0] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    out[1] = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    out[2] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
}

// Gradient x, constant and gradient y of the three outputs of each lane's hash, one vector each,
// from the lanes' entry offsets, which are read from memory lane by lane.
VELARIX_AVX2 inline void LoadEntries(const float* entries, const int* offsets, __m256 terms[9])
{
    TransposeThree(entries, offsets, terms);
    TransposeThree(entries + ColorGrainSampler::EntryStride, offsets, terms + 3);
    TransposeThree(entries + 2 * ColorGrainSampler::EntryStride, offsets, terms + 6);
}

// Finds the entry offsets of the corners that the cells of column have on lattice row j; their
// entries are read later.
VELARIX_AVX2 void FindLine(const int* entryOffsets, const ColumnOctave& column, int j, LatticeLine& line)
{
    const __m256i row = _mm256_set1_epi32(j & ColorGrainField::TableMask);
    _mm256_store_si256(reinterpret_cast<__m256i*>(line.offsets[0]),
                       _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(column.a, row), 4));
    _mm256_store_si256(reinterpret_cast<__m256i*>(line.offsets[1]),
                       _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(column.b, row), 4));
    line.pending = true;
}

// Makes cache hold the lattice rows j and j + 1 of column's cells, finding only the rows it does
// not hold yet.
VELARIX_AVX2 void KeepLines(const int* entryOffsets, const ColumnOctave& column, int j, LineCache& cache)
{
    if (cache.valid && cache.number == j)
        return;
    if (cache.valid && cache.number + 1 == j)
        cache.top = 1 - cache.top;
    else
        FindLine(entryOffsets, column, j, cache.lines[cache.top]);
    FindLine(entryOffsets, column, j + 1, cache.lines[1 - cache.top]);
    cache.valid = true;
    cache.number = j;
}

// Reads the entries of the lines of cache that were found since the last read.
VELARIX_AVX2 void ReadPendingLines(const float* entries, LineCache& cache)
{
    for (LatticeLine& line : cache.lines)
        if (line.pending) {
            LoadEntries(entries, line.offsets[0], line.at[0]);
            LoadEntries(entries, line.offsets[1], line.at[1]);
            line.pending = false;
        }
}

// Output k of a corner: (gradient x[h + k] * dx + constant[h + k]) + gradient y[h + k] * dy.
VELARIX_AVX2 __m256 Corner(const __m256* terms, int k, __m256 dx, __m256 dy)
{
    const __m256* entry = terms + 3 * k;
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(entry[0], dx), entry[1]), _mm256_mul_ps(entry[2], dy));
}

// Output k of an octave: the corners of each lane's cell on the lattice rows upper and lower,
// weighted in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1).
VELARIX_AVX2 inline __m256 CellOutput(const LatticeLine& upper, const LatticeLine& lower, int k,
                                      const ColumnOctave& column, const RowOctave& row, const __m256 weights[4])
{
    __m256 v = _mm256_mul_ps(weights[0], Corner(upper.at[0], k, column.fx, row.fy));
    v = _mm256_add_ps(v, _mm256_mul_ps(weights[1], Corner(upper.at[1], k, column.gx, row.fy)));
    v = _mm256_add_ps(v, _mm256_mul_ps(weights[2], Corner(lower.at[0], k, column.fx, row.gy)));
    return _mm256_add_ps(v, _mm256_mul_ps(weights[3], Corner(lower.at[1], k, column.gx, row.gy)));
}

} // namespace

VELARIX_AVX2 void ColorGrainSampler::SampleRowsVectorised(int x, int y, int count, int rows,
                                                          float* const out[][3]) const
{
    const __m256 two = _mm256_set1_ps(2.0f);
    const OctaveWeights& octaves = field.octaves;
    RowOctave rowTerms[BlockRows][MaxOctaves];
    for (int r = 0; r < rows; ++r) {
        __m256 Y = _mm256_set1_ps(field.frequencyY * static_cast<float>(y + r));
        for (int octave = 0; octave < octaves.count; ++octave) {
            rowTerms[r][octave] = RowTerms(_mm256_add_ps(Y, _mm256_set1_ps(octaves.offsetY[octave])));
            Y = _mm256_mul_ps(two, Y);
        }
    }
    for (int done = 0; done < count; done += Lanes) {
        ColumnOctave columns[MaxOctaves];
        __m256 X = _mm256_mul_ps(PixelColumns(x + done), _mm256_set1_ps(field.frequencyX));
        for (int octave = 0; octave < octaves.count; ++octave) {
            columns[octave] = ColumnTerms(field.permutation, _mm256_add_ps(X, _mm256_set1_ps(octaves.offsetX[octave])));
            X = _mm256_mul_ps(two, X);
        }
        LineCache caches[MaxOctaves];
        const int run = std::min(Lanes, count - done);
        for (int r = 0; r < rows; ++r) {
            // Every octave's new lines first: the table reads of the octaves then overlap.
            for (int octave = 0; octave < octaves.count; ++octave)
                KeepLines(entryOffsets.data(), columns[octave], rowTerms[r][octave].iy, caches[octave]);
            for (int octave = 0; octave < octaves.count; ++octave)
                ReadPendingLines(entries.data(), caches[octave]);
            __m256 sum[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
            for (int octave = 0; octave < octaves.count; ++octave) {
                const ColumnOctave& column = columns[octave];
                const RowOctave& row = rowTerms[r][octave];
                const LineCache& cache = caches[octave];
                const LatticeLine& upper = cache.lines[cache.top];
                const LatticeLine& lower = cache.lines[1 - cache.top];
                const __m256 weights[4] = {_mm256_mul_ps(column.oneMinusSx, row.oneMinusSy),
                                           _mm256_mul_ps(column.sx, row.oneMinusSy),
                                           _mm256_mul_ps(column.oneMinusSx, row.sy), _mm256_mul_ps(column.sx, row.sy)};
                const __m256 amplitude = _mm256_set1_ps(octaves.amplitude[octave]);
                sum[0] =
                    _mm256_add_ps(sum[0], _mm256_mul_ps(CellOutput(upper, lower, 0, column, row, weights), amplitude));
                sum[1] =
                    _mm256_add_ps(sum[1], _mm256_mul_ps(CellOutput(upper, lower, 1, column, row, weights), amplitude));
                sum[2] =
                    _mm256_add_ps(sum[2], _mm256_mul_ps(CellOutput(upper, lower, 2, column, row, weights), amplitude));
            }
            for (int k = 0; k < 3; ++k) {
                const __m256 clamped = ClampedLanes(sum[k], field.limit);
                if (run == Lanes) {
                    _mm256_storeu_ps(out[r][k] + done, clamped);
                } else {
                    alignas(32) float lanes[Lanes];
                    _mm256_store_ps(lanes, clamped);
                    std::copy(lanes, lanes + run, out[r][k] + done);
                }
            }
        }
    }
}
