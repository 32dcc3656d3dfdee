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

void ColorGrainSampler::SampleRow(int x, int y, int count, float* const out[3]) const
{
    if (IsVectorised()) {
        SampleRowVectorised(x, y, count, out);
        return;
    }
    for (int i = 0; i < count; ++i) {
        float e[3];
        SamplePoint(x + i, y, e);
        for (int k = 0; k < 3; ++k)
            out[k][i] = e[k];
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

struct ColorGrainSampler::RowTerms
{
    // Per octave: the table rows of the lattice rows above and below the row (iy and iy + 1,
    // masked), the row's offsets from them, its fade and 1 less the fade.
    __m256i y0[OctaveWeights::MaxOctaves];
    __m256i y1[OctaveWeights::MaxOctaves];
    __m256 fy[OctaveWeights::MaxOctaves];
    __m256 gy[OctaveWeights::MaxOctaves];
    __m256 sy[OctaveWeights::MaxOctaves];
    __m256 oneMinusSy[OctaveWeights::MaxOctaves];
};

namespace {

// The four corners of each lane's lattice cell, in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1):
// the offsets of their entries, kept in memory, from where the loads of the entries read them one
// lane at a time.
struct CornerOffsets
{
    alignas(32) int at[4][ColorGrainSampler::Lanes];
};

// t * t * (3 - t - t).
VELARIX_AVX2 __m256 CubicFade(__m256 t)
{
    return _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(3.0f), t), t));
}

// The entry offsets of each lane's four corners, from its lattice column ix and the table rows y0
// and y1 of the lattice rows above and below.
VELARIX_AVX2 inline void FindCorners(const int* permutation, const int* entryOffsets, __m256i ix, __m256i y0,
                                     __m256i y1, CornerOffsets& corners)
{
    const __m256i mask = _mm256_set1_epi32(ColorGrainField::TableMask);
    const __m256i a = _mm256_i32gather_epi32(permutation, _mm256_and_si256(ix, mask), 4);
    const __m256i b =
        _mm256_i32gather_epi32(permutation, _mm256_and_si256(_mm256_add_epi32(ix, _mm256_set1_epi32(1)), mask), 4);
    _mm256_store_si256(reinterpret_cast<__m256i*>(corners.at[0]),
                       _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(a, y0), 4));
    _mm256_store_si256(reinterpret_cast<__m256i*>(corners.at[1]),
                       _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(b, y0), 4));
    _mm256_store_si256(reinterpret_cast<__m256i*>(corners.at[2]),
                       _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(a, y1), 4));
    _mm256_store_si256(reinterpret_cast<__m256i*>(corners.at[3]),
                       _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(b, y1), 4));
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
// from the lanes' entry offsets.
VELARIX_AVX2 inline void LoadEntries(const float* entries, const int* offsets, __m256 terms[9])
{
    TransposeThree(entries, offsets, terms);
    TransposeThree(entries + ColorGrainSampler::EntryStride, offsets, terms + 3);
    TransposeThree(entries + 2 * ColorGrainSampler::EntryStride, offsets, terms + 6);
}

// Output k of a corner: (gradient x[h + k] * dx + constant[h + k]) + gradient y[h + k] * dy.
VELARIX_AVX2 __m256 Corner(const __m256* terms, int k, __m256 dx, __m256 dy)
{
    const __m256* entry = terms + 3 * k;
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(entry[0], dx), entry[1]), _mm256_mul_ps(entry[2], dy));
}

} // namespace

VELARIX_AVX2 void ColorGrainSampler::SampleRowVectorised(int x, int y, int count, float* const out[3]) const
{
    const OctaveWeights& octaves = field.octaves;
    const __m256i mask = _mm256_set1_epi32(ColorGrainField::TableMask);
    RowTerms row;
    __m256 Y = _mm256_set1_ps(field.frequencyY * static_cast<float>(y));
    for (int octave = 0; octave < octaves.count; ++octave) {
        const __m256 py = _mm256_add_ps(Y, _mm256_set1_ps(octaves.offsetY[octave]));
        Y = _mm256_mul_ps(_mm256_set1_ps(2.0f), Y);
        const __m256i iy = LatticeCells(py);
        const __m256i next = _mm256_add_epi32(iy, _mm256_set1_epi32(1));
        row.y0[octave] = _mm256_and_si256(iy, mask);
        row.y1[octave] = _mm256_and_si256(next, mask);
        row.fy[octave] = _mm256_sub_ps(py, _mm256_cvtepi32_ps(iy));
        row.gy[octave] = _mm256_sub_ps(py, _mm256_cvtepi32_ps(next));
        row.sy[octave] = CubicFade(row.fy[octave]);
        row.oneMinusSy[octave] = _mm256_sub_ps(_mm256_set1_ps(1.0f), row.sy[octave]);
    }
    for (int done = 0; done < count; done += Lanes) {
        float lanes[3][Lanes];
        SampleLanes(x + done, row, lanes);
        const int run = std::min(Lanes, count - done);
        for (int k = 0; k < 3; ++k) {
            if (run == Lanes)
                _mm256_storeu_ps(out[k] + done, _mm256_loadu_ps(lanes[k]));
            else
                std::copy(lanes[k], lanes[k] + run, out[k] + done);
        }
    }
}

// Every octave's cells and corner offsets come first: their table reads then overlap instead of
// waiting for each other octave by octave.
VELARIX_AVX2 inline void ColorGrainSampler::SampleLanes(int x, const RowTerms& row, float out[3][Lanes]) const
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256i oneCell = _mm256_set1_epi32(1);
    const OctaveWeights& octaves = field.octaves;
    __m256 px[OctaveWeights::MaxOctaves];
    __m256i ix[OctaveWeights::MaxOctaves];
    CornerOffsets corners[OctaveWeights::MaxOctaves];
    __m256 X = _mm256_mul_ps(PixelColumns(x), _mm256_set1_ps(field.frequencyX));
    for (int octave = 0; octave < octaves.count; ++octave) {
        px[octave] = _mm256_add_ps(X, _mm256_set1_ps(octaves.offsetX[octave]));
        X = _mm256_mul_ps(two, X);
        ix[octave] = LatticeCells(px[octave]);
        FindCorners(field.permutation, entryOffsets.data(), ix[octave], row.y0[octave], row.y1[octave],
                    corners[octave]);
    }
    __m256 sum[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int octave = 0; octave < octaves.count; ++octave) {
        const __m256 fx = _mm256_sub_ps(px[octave], _mm256_cvtepi32_ps(ix[octave]));
        const __m256 gx = _mm256_sub_ps(px[octave], _mm256_cvtepi32_ps(_mm256_add_epi32(ix[octave], oneCell)));
        const __m256 fy = row.fy[octave];
        const __m256 gy = row.gy[octave];
        const __m256 sx = CubicFade(fx);
        const __m256 sy = row.sy[octave];
        const __m256 w00 = _mm256_mul_ps(_mm256_sub_ps(one, sx), row.oneMinusSy[octave]);
        const __m256 w10 = _mm256_mul_ps(sx, row.oneMinusSy[octave]);
        const __m256 w01 = _mm256_mul_ps(_mm256_sub_ps(one, sx), sy);
        const __m256 w11 = _mm256_mul_ps(sx, sy);

        const __m256 amplitude = _mm256_set1_ps(octaves.amplitude[octave]);
        __m256 terms[4][9];
        for (int c = 0; c < 4; ++c)
            LoadEntries(entries.data(), corners[octave].at[c], terms[c]);
        for (int k = 0; k < 3; ++k) {
            __m256 v = _mm256_mul_ps(w00, Corner(terms[0], k, fx, fy));
            v = _mm256_add_ps(v, _mm256_mul_ps(w10, Corner(terms[1], k, gx, fy)));
            v = _mm256_add_ps(v, _mm256_mul_ps(w01, Corner(terms[2], k, fx, gy)));
            v = _mm256_add_ps(v, _mm256_mul_ps(w11, Corner(terms[3], k, gx, gy)));
            sum[k] = _mm256_add_ps(sum[k], _mm256_mul_ps(v, amplitude));
        }
    }
    for (int k = 0; k < 3; ++k)
        _mm256_storeu_ps(out[k], ClampedLanes(sum[k], field.limit));
}
