#include "engine/noise/DustNoiseSampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

constexpr int Lanes = DustNoiseSampler::Lanes;

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every lane of the sampler equals the point's own DustNoise::Sample bit for bit.
void ExpectSameAsSample(const DustNoise& noise, DustNoiseSampler& sampler, const float* xs, const float* ys)
{
    float out[Lanes];
    sampler.Sample(xs, ys, out);
    for (int k = 0; k < Lanes; ++k)
        ASSERT_TRUE(SameBits(out[k], noise.Sample(xs[k], ys[k])))
            << "(" << xs[k] << ", " << ys[k] << "): " << out[k] << " vs " << noise.Sample(xs[k], ys[k]);
}

struct NoiseSettings
{
    float periodX, periodY, limit;
    int seed;
    float persistence;
    int octaves;
};

// Fine and coarse lattices, square and stretched, as the dust and scratch passes build them.
const NoiseSettings Noises[] = {
    {19.92f, 19.92f, 1.0f, 6, 0.4f, 0},     {149.4f, 149.4f, 0.55f, 7, 0.6f, 3}, {3000.0f, 80.0f, 0.5f, 5, 0.69f, 0},
    {50000.0f, 50000.0f, 0.3f, 8, 1.0f, 0}, {0.3f, 0.7f, 0.5f, -9, 0.3f, 0},     {1e6f, 1e-3f, 0.5f, 3, 0.5f, 5},
};

TEST(DustNoiseSampler, RandomPointsMatchTheSinglePointSample)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> near(-20000.0f, 20000.0f), unit(-2.0f, 2.0f), far(-3e9f, 3e9f),
        exponent(-40.0f, 40.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const NoiseSettings& s : Noises) {
        DustNoise noise;
        noise.Init(s.periodX, s.periodY, s.limit, s.seed, s.persistence, 1.0f, s.octaves);
        DustNoiseSampler sampler(noise);
        for (int i = 0; i < 4000; ++i) {
            float xs[Lanes], ys[Lanes];
            for (int k = 0; k < Lanes; ++k) {
                switch ((i + k) % 4) {
                case 0:
                    xs[k] = near(random), ys[k] = near(random);
                    break;
                case 1:
                    xs[k] = unit(random), ys[k] = unit(random);
                    break;
                case 2:
                    xs[k] = far(random), ys[k] = near(random);
                    break;
                default:
                    xs[k] = std::copysign(std::exp2(exponent(random)), unit(random));
                    ys[k] = std::copysign(std::exp2(exponent(random)), unit(random));
                }
            }
            ExpectSameAsSample(noise, sampler, xs, ys);
        }
        const float xs[Lanes] = {nan, 1.0f, inf, -inf, 3e38f, -0.0f, 1073741824.0f, 1073741760.0f};
        const float ys[Lanes] = {1.0f, nan, 2.0f, 3.0f, -3e38f, 0.0f, -1073741824.0f, -1073741950.0f};
        ExpectSameAsSample(noise, sampler, xs, ys);
    }
}

// Runs of eight pixels along rows, as the passes walk them: the kept cells must be refreshed when
// the run moves on, jumps to another row or back to an earlier cell.
TEST(DustNoiseSampler, RowWalksAndJumpsMatchTheSinglePointSample)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> start(-5000, 5000);
    for (const NoiseSettings& s : Noises) {
        DustNoise noise;
        noise.Init(s.periodX, s.periodY, s.limit, s.seed, s.persistence, 1.0f, s.octaves);
        DustNoiseSampler sampler(noise);
        for (int walk = 0; walk < 40; ++walk) {
            const int left = start(random);
            const float y = static_cast<float>(walk % 3 == 0 ? start(random) : walk);
            const float sine = walk % 2 ? 0.80901699f : 0.0f;
            for (int x = left; x < left + 400; x += Lanes) {
                float xs[Lanes], ys[Lanes];
                for (int k = 0; k < Lanes; ++k) {
                    xs[k] = static_cast<float>(x + k) - sine * y;
                    ys[k] = y + sine * static_cast<float>(x + k);
                }
                ExpectSameAsSample(noise, sampler, xs, ys);
            }
        }
    }
}

// Runs walked forwards and backwards at angles that spread the eight points along one lattice
// row, along one column or over both, as the rotated scratch layers do, near the table's wrap
// (cells 4095 and 4096) and on both sides of zero: the strips of lattice points kept for runs
// spread over a few cells must be laid out, reused and refilled bit for bit.
TEST(DustNoiseSampler, RotatedWalksMatchTheSinglePointSample)
{
    const NoiseSettings stretched[] = {
        {3000.0f, 3.0f, 0.5f, 11, 0.69f, 0}, {2.0f, 3000.0f, 0.5f, 12, 0.69f, 0}, {40.0f, 40.0f, 1.0f, 13, 0.4f, 0}};
    const float angles[] = {0.0f, 0.3f, 1.5707964f, 2.2f, 3.1415927f, -1.1f};
    const float origins[][2] = {{0.0f, 0.0f}, {-200.0f, -37.0f}, {8092.0f, 12188.0f}};
    for (const NoiseSettings& s : stretched) {
        DustNoise noise;
        noise.Init(s.periodX, s.periodY, s.limit, s.seed, s.persistence, 1.0f, s.octaves);
        DustNoiseSampler sampler(noise);
        for (float angle : angles) {
            const float sine = std::sin(angle);
            const float cosine = std::cos(angle);
            for (const auto& origin : origins)
                for (int direction : {1, -1})
                    for (int run = 0; run < 60; ++run) {
                        float xs[Lanes], ys[Lanes];
                        for (int k = 0; k < Lanes; ++k) {
                            const float t = static_cast<float>(direction * (run * Lanes + k));
                            xs[k] = origin[0] + cosine * t;
                            ys[k] = origin[1] + sine * t;
                        }
                        ExpectSameAsSample(noise, sampler, xs, ys);
                    }
        }
    }
}

// Stopping early must be sound: where the sampler reports every lane beyond its bound, every
// point's own sample is beyond it; elsewhere the samples are the full ones. Bounds across the
// noise's range, per lane, fine and coarse lattices, modest and huge points; some runs must stop.
TEST(DustNoiseSampler, StoppingEarlyOnlyForSamplesBeyondTheBound)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<float> near(-5000.0f, 5000.0f), fraction(-1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int stopped = 0;
    for (const NoiseSettings& s : Noises) {
        DustNoise noise;
        noise.Init(s.periodX, s.periodY, s.limit, s.seed, s.persistence, 1.0f, s.octaves);
        DustNoiseSampler sampler(noise);
        for (int i = 0; i < 4000; ++i) {
            const float x = i % 50 == 0 ? 3e9f : near(random);
            const float y = near(random);
            const bool below = i % 2 == 0;
            const float bound = fraction(random) * s.limit;
            float xs[Lanes], ys[Lanes];
            DustNoiseSampler::Bounds bounds;
            for (int k = 0; k < Lanes; ++k) {
                xs[k] = x + static_cast<float>(k);
                ys[k] = y;
                const float lane = i % 3 == 0 ? fraction(random) * s.limit : bound;
                bounds.floor[k] = below ? nan : lane;
                bounds.ceiling[k] = below ? lane : nan;
            }
            float out[Lanes];
            if (sampler.SampleUnlessBeyond(xs, ys, bounds, out)) {
                for (int k = 0; k < Lanes; ++k)
                    ASSERT_TRUE(SameBits(out[k], noise.Sample(xs[k], ys[k])));
                continue;
            }
            ++stopped;
            for (int k = 0; k < Lanes; ++k) {
                const float sample = noise.Sample(xs[k], ys[k]);
                ASSERT_TRUE(below ? sample <= bounds.ceiling[k] : sample >= bounds.floor[k]) << sample;
            }
        }
    }
    if (DustNoiseSampler::IsVectorised()) {
        EXPECT_GT(stopped, 1000);
    }
}

// A call's sixteen points are sampled in two halves of eight lanes: scattered points with
// infinities, NaN and -0 in one half, rotated walks that put the halves in different cells, strips
// or the kept cell, and bounds that stop one half but not the other.
TEST(DustNoiseSampler, BothHalvesMatchTheSinglePointSample)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(31);
    std::uniform_real_distribution<float> near(-3000.0f, 3000.0f), angle(-3.2f, 3.2f), fraction(-1.0f, 1.0f);
    for (const NoiseSettings& s : Noises) {
        DustNoise noise;
        noise.Init(s.periodX, s.periodY, s.limit, s.seed, s.persistence, 1.0f, s.octaves);
        DustNoiseSampler sampler(noise);
        for (int walk = 0; walk < 60; ++walk) {
            const float x = near(random), y = near(random), a = angle(random);
            const float step = walk % 3 == 0 ? 40.0f : 1.0f;
            for (int run = 0; run < 20; ++run) {
                float xs[Lanes], ys[Lanes];
                for (int k = 0; k < Lanes; ++k) {
                    const float t = step * static_cast<float>(run * Lanes + k);
                    xs[k] = x + std::cos(a) * t;
                    ys[k] = y + std::sin(a) * t;
                }
                if (walk == 0 && run == 0) {
                    const float special[] = {nan, inf, -inf, -0.0f, 3e38f, -1073741824.0f, 1e-40f, 4095.5f};
                    std::copy(std::begin(special), std::end(special), xs + Lanes / 2);
                }
                ExpectSameAsSample(noise, sampler, xs, ys);

                DustNoiseSampler::Bounds bounds;
                const bool below = run % 2 == 0;
                for (int k = 0; k < Lanes; ++k) {
                    const bool lenient = (k < Lanes / 2) == (run % 4 < 2);
                    const float lane = (lenient ? 1.0f : fraction(random)) * (below ? s.limit : -s.limit);
                    bounds.floor[k] = below ? nan : lane;
                    bounds.ceiling[k] = below ? lane : nan;
                }
                float out[Lanes];
                const bool sampled = sampler.SampleUnlessBeyond(xs, ys, bounds, out);
                for (int k = 0; k < Lanes; ++k) {
                    const float sample = noise.Sample(xs[k], ys[k]);
                    if (sampled)
                        ASSERT_TRUE(SameBits(out[k], sample)) << k;
                    else
                        ASSERT_TRUE(below ? sample <= bounds.ceiling[k] : sample >= bounds.floor[k]) << sample;
                }
            }
        }
    }
}

} // namespace
