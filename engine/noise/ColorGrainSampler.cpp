#include "engine/noise/ColorGrainSampler.h"

#include "engine/noise/LatticeLanes.h"
#include "engine/noise/VectorPath.h"

#include <algorithm>

ColorGrainSampler::ColorGrainSampler(const ColorGrainField& field)
    : field(field)
{
    static_assert(3 * (ColorGrainField::HashCount - 1) + EntriesRead <= 3 * ColorGrainField::GradientCount);
    entries.resize(3 * ColorGrainField::GradientCount);
    for (int i = 0; i < ColorGrainField::GradientCount; ++i) {
        entries[3 * i] = field.gradientX[i];
        entries[3 * i + 1] = field.constant[i];
        entries[3 * i + 2] = field.gradientY[i];
    }
    entryOffsets.resize(ColorGrainField::TableSize);
    for (int i = 0; i < ColorGrainField::TableSize; ++i)
        entryOffsets[i] = 3 * field.hash[i];
}

bool ColorGrainSampler::IsVectorised()
{
    return VectorPath::Enabled();
}

void ColorGrainSampler::Sample(int x, int y, float out[3][Lanes]) const
{
    if (IsVectorised()) {
        SampleVectorised(x, y, out);
        return;
    }
    for (int i = 0; i < Lanes; ++i) {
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

namespace {

// The four corners of each lane's lattice cell, in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1):
// the offsets of their entries.
struct CornerOffsets
{
    __m256i at[4];
};

// The entry offsets of each lane's four corners, from its lattice cell (ix, iy).
VELARIX_AVX2 CornerOffsets FindCorners(const int* permutation, const int* entryOffsets, __m256i ix, __m256i iy)
{
    const __m256i mask = _mm256_set1_epi32(ColorGrainField::TableMask);
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i a = _mm256_i32gather_epi32(permutation, _mm256_and_si256(ix, mask), 4);
    const __m256i b = _mm256_i32gather_epi32(permutation, _mm256_and_si256(_mm256_add_epi32(ix, one), mask), 4);
    const __m256i y0 = _mm256_and_si256(iy, mask);
    const __m256i y1 = _mm256_and_si256(_mm256_add_epi32(iy, one), mask);
    return {{_mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(a, y0), 4),
             _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(b, y0), 4),
             _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(a, y1), 4),
             _mm256_i32gather_epi32(entryOffsets, _mm256_xor_si256(b, y1), 4)}};
}

// The four floats from + index[i] on for the eight lanes i, transposed: one vector each.
VELARIX_AVX2 inline void TransposeGroup(const float* from, const int index[8], __m256 out[4])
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
    out[3] = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// The nine entries from each lane's offset on, one vector per entry: the first eight transposed
// from two groups of four, the ninth gathered.
VELARIX_AVX2 inline void LoadEntries(const float* entries, __m256i offsets,
                                     __m256 terms[ColorGrainSampler::EntriesRead])
{
    alignas(32) int index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), offsets);
    TransposeGroup(entries, index, terms);
    TransposeGroup(entries + 4, index, terms + 4);
    terms[8] = _mm256_i32gather_ps(entries + 8, offsets, 4);
}

// Output k of a corner: (gradient x[h + k] * dx + constant[h + k]) + gradient y[h + k] * dy.
VELARIX_AVX2 __m256 Corner(const __m256* terms, int k, __m256 dx, __m256 dy)
{
    const __m256* entry = terms + 3 * k;
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(entry[0], dx), entry[1]), _mm256_mul_ps(entry[2], dy));
}

// t * t * (3 - t - t).
VELARIX_AVX2 __m256 CubicFade(__m256 t)
{
    return _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_sub_ps(_mm256_set1_ps(3.0f), t), t));
}

} // namespace

VELARIX_AVX2 void ColorGrainSampler::SampleVectorised(int x, int y, float out[3][Lanes]) const
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256i oneCell = _mm256_set1_epi32(1);
    const OctaveWeights& octaves = field.octaves;
    // Every octave's cells and corner hashes first: their table reads then overlap instead of
    // waiting for each other octave by octave.
    __m256 px[OctaveWeights::MaxOctaves];
    __m256 py[OctaveWeights::MaxOctaves];
    __m256i ix[OctaveWeights::MaxOctaves];
    __m256i iy[OctaveWeights::MaxOctaves];
    CornerOffsets corners[OctaveWeights::MaxOctaves];
    __m256 X = _mm256_mul_ps(PixelColumns(x), _mm256_set1_ps(field.frequencyX));
    __m256 Y = _mm256_set1_ps(field.frequencyY * static_cast<float>(y));
    for (int octave = 0; octave < octaves.count; ++octave) {
        px[octave] = _mm256_add_ps(X, _mm256_set1_ps(octaves.offsetX[octave]));
        py[octave] = _mm256_add_ps(Y, _mm256_set1_ps(octaves.offsetY[octave]));
        X = _mm256_mul_ps(two, X);
        Y = _mm256_mul_ps(two, Y);
        ix[octave] = LatticeCells(px[octave]);
        iy[octave] = LatticeCells(py[octave]);
        corners[octave] = FindCorners(field.permutation, entryOffsets.data(), ix[octave], iy[octave]);
    }
    __m256 sum[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (int octave = 0; octave < octaves.count; ++octave) {
        const __m256 fx = _mm256_sub_ps(px[octave], _mm256_cvtepi32_ps(ix[octave]));
        const __m256 fy = _mm256_sub_ps(py[octave], _mm256_cvtepi32_ps(iy[octave]));
        const __m256 gx = _mm256_sub_ps(px[octave], _mm256_cvtepi32_ps(_mm256_add_epi32(ix[octave], oneCell)));
        const __m256 gy = _mm256_sub_ps(py[octave], _mm256_cvtepi32_ps(_mm256_add_epi32(iy[octave], oneCell)));
        const __m256 sx = CubicFade(fx);
        const __m256 sy = CubicFade(fy);
        const __m256 w00 = _mm256_mul_ps(_mm256_sub_ps(one, sx), _mm256_sub_ps(one, sy));
        const __m256 w10 = _mm256_mul_ps(sx, _mm256_sub_ps(one, sy));
        const __m256 w01 = _mm256_mul_ps(_mm256_sub_ps(one, sx), sy);
        const __m256 w11 = _mm256_mul_ps(sx, sy);

        const __m256 amplitude = _mm256_set1_ps(octaves.amplitude[octave]);
        __m256 terms[4][EntriesRead];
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
