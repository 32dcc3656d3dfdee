#include "engine/noise/NoiseFieldSampler.h"
#include "tests/engine/ScalarPath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr int Lanes = NoiseFieldSampler::Lanes;

struct FieldSettings
{
    int seed;
    float limit;
    float cellSize;
    float scale;
    bool quintic;
    float ratio; // 0: one octave as NoiseField::Sample
};

// The vignette's outline fields (large cells, at full size and in a scaled preview), the
// monochrome grain's fractal fields (pixel-sized and fractional cells), a cubic fade and other
// octave counts.
const FieldSettings Fields[] = {
    {5, 3.6f, 1200.0f, 1.0f, true, 0.0f}, {6, 0.9f, 300.0f, 4.0f, true, 0.0f}, {-3, 2.0f, 7.5f, 1.0f, false, 0.0f},
    {17, 1.0f, 1.0f, 1.0f, true, 0.5f},   {99, 1.0f, 2.5f, 1.0f, true, 0.5f},  {8, 1.0f, 1.37f, 1.0f, true, 0.5f},
    {1, 0.5f, 40.0f, 1.0f, true, 0.3f},   {2, 1.0f, 3.0f, 1.0f, false, 0.8f},
};

// Eight-pixel runs along rows of several blocks, some negative or far out, walked forwards and
// then again from an earlier start, so that kept cells are reused, left and returned to.
std::vector<float> SampleBlock(NoiseFieldSampler& sampler)
{
    std::vector<float> samples;
    const int starts[] = {-4000, -13, 0, 3, 1000, 2987, -13, 1 << 20, 40000000};
    for (int left : starts)
        for (int y = left / 3 - 3; y < left / 3 + 3; ++y)
            for (int x = left; x < left + 96; x += Lanes) {
                float out[Lanes];
                sampler.Sample(x, y, out);
                samples.insert(samples.end(), out, out + Lanes);
            }
    return samples;
}

void ExpectSameBits(const std::vector<float>& vector, const std::vector<float>& scalar, int seed)
{
    ASSERT_EQ(vector.size(), scalar.size());
    for (size_t i = 0; i < vector.size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(vector[i]), std::bit_cast<std::uint32_t>(scalar[i]))
            << "seed " << seed << ", sample " << i << ": " << vector[i] << " vs " << scalar[i];
}

TEST(NoiseFieldSampler, VectorFormEqualsThePointByPointFormBitForBit)
{
    if (!NoiseFieldSampler::IsVectorised())
        GTEST_SKIP() << "the processor has no AVX2";
    for (const FieldSettings& s : Fields) {
        FBMField field;
        field.Initialize(0, 0, 256, false, s.seed, s.limit, s.cellSize, s.scale, s.quintic);
        if (s.ratio > 0.0f)
            field.SetOctaves(s.ratio);
        const auto sampled = [&] {
            NoiseFieldSampler sampler =
                s.ratio > 0.0f ? NoiseFieldSampler(field) : NoiseFieldSampler(static_cast<const NoiseField&>(field));
            return SampleBlock(sampler);
        };
        const std::vector<float> vector = sampled();
        const ScalarPath forced;
        ASSERT_FALSE(NoiseFieldSampler::IsVectorised());
        ExpectSameBits(vector, sampled(), s.seed);
    }
}

// The forms sample what the fields' own Sample gives: one octave of a NoiseField, the octaves of an
// FBMField.
TEST(NoiseFieldSampler, SamplesAsTheFieldsOwnSample)
{
    FBMField field;
    field.Initialize(0, 0, 256, false, 4, 1.0f, 2.5f, 1.0f, true);
    field.SetOctaves(0.5f);
    NoiseFieldSampler fractal(field);
    NoiseFieldSampler single(static_cast<const NoiseField&>(field));
    for (int y = -2; y < 2; ++y) {
        float fractalOut[Lanes], singleOut[Lanes];
        fractal.Sample(-5, y, fractalOut);
        single.Sample(-5, y, singleOut);
        for (int i = 0; i < Lanes; ++i) {
            const PixelPoint point {i - 5, y};
            EXPECT_EQ(fractalOut[i], field.FBMField::Sample(point));
            EXPECT_EQ(singleOut[i], field.NoiseField::Sample(point));
        }
    }
}

} // namespace
