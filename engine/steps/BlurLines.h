#pragma once

#include <algorithm>
#include <cstddef>

#include <emmintrin.h>

// The lines that the recursive blur filters and how its recursion reads and writes them: in the lane
// form BlurLanes lines side by side in the lanes of one vector, in the sample-by-sample form one line
// at a time, each sample widened to double and rounded back once.

// Lines filtered side by side: the recursions of neighbouring lines are independent, so running
// them in the lanes of one vector hides the latency of each line's chain without changing any of
// its operations.
constexpr int BlurLanes = 16;
using BlurLaneVector = double __attribute__((vector_size(BlurLanes * sizeof(double))));

// The lines of one direction, every sample index of a pixel counted as a line of its own: line j
// is sample j % samples of the pixel row or column j / samples, starting at
// first + (j / samples) * lineStep + j % samples, its n samples sampleStep apart.
struct LineSet
{
    float* first = nullptr;
    std::ptrdiff_t lineStep = 0;
    std::ptrdiff_t sampleStep = 0;
    int samples = 0;
    int lineCount = 0;
    int n = 0;

    std::ptrdiff_t Offset(int j) const { return (j / samples) * lineStep + j % samples; }
};

// Up to BlurLanes lines of a set, from line j0 on, in the lanes of a vector. BlurLanes past the last line
// repeat it; only the lines' own lanes are written back.
class ScatteredLanes
{
public:
    ScatteredLanes(const LineSet& lines, int j0, int count)
        : first(lines.first)
        , sampleStep(lines.sampleStep)
        , count(count)
    {
        for (int l = 0; l < BlurLanes; ++l)
            offset[l] = lines.Offset(j0 + std::min(l, count - 1));
    }

    BlurLaneVector Read(int i) const
    {
        const float* samples = first + i * sampleStep;
        BlurLaneVector v;
        for (int l = 0; l < BlurLanes; ++l)
            v[l] = samples[offset[l]];
        return v;
    }

    void Write(int i, const BlurLaneVector& v) const
    {
        float* samples = first + i * sampleStep;
        for (int l = 0; l < count; ++l)
            samples[offset[l]] = static_cast<float>(v[l]);
    }

private:
    float* first;
    std::ptrdiff_t sampleStep;
    int count;
    std::ptrdiff_t offset[BlurLanes];
};

// BlurLanes lines whose samples lie side by side: lane l of sample i at first + i * sampleStep + l.
// Converted four at a time.
class AdjacentLanes
{
public:
    AdjacentLanes(float* first, std::ptrdiff_t sampleStep)
        : first(first)
        , sampleStep(sampleStep)
    {
    }

    BlurLaneVector Read(int i) const
    {
        const float* samples = first + i * sampleStep;
        BlurLaneVector v;
        double* lanes = reinterpret_cast<double*>(&v);
        for (int l = 0; l < BlurLanes; l += 4) {
            const __m128 f = _mm_loadu_ps(samples + l);
            _mm_store_pd(lanes + l, _mm_cvtps_pd(f));
            _mm_store_pd(lanes + l + 2, _mm_cvtps_pd(_mm_movehl_ps(f, f)));
        }
        return v;
    }

    void Write(int i, const BlurLaneVector& v) const
    {
        float* samples = first + i * sampleStep;
        const double* lanes = reinterpret_cast<const double*>(&v);
        for (int l = 0; l < BlurLanes; l += 4) {
            const __m128 low = _mm_cvtpd_ps(_mm_load_pd(lanes + l));
            const __m128 high = _mm_cvtpd_ps(_mm_load_pd(lanes + l + 2));
            _mm_storeu_ps(samples + l, _mm_movelh_ps(low, high));
        }
    }

private:
    float* first;
    std::ptrdiff_t sampleStep;
};

// One line of a set, its samples widened to double: the sample-by-sample form of the lanes.
class SingleLine
{
public:
    SingleLine(const LineSet& lines, int j)
        : first(lines.first + lines.Offset(j))
        , sampleStep(lines.sampleStep)
    {
    }

    double Read(int i) const { return first[i * sampleStep]; }

    void Write(int i, double v) const { first[i * sampleStep] = static_cast<float>(v); }

private:
    float* first;
    std::ptrdiff_t sampleStep;
};
