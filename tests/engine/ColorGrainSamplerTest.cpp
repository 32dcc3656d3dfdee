#include "engine/noise/ColorGrainSampler.h"
#include "tests/engine/ScalarNoisePath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

constexpr int Lanes = ColorGrainSampler::Lanes;

struct FieldSettings
{
    int seed;
    float cell;
    float limit;
    float ratio;
    int octaves;
};

// The colour grain's own fields (limit 1, ratio 0.5) at pixel-sized, fractional and large cells,
// and other limits and octave counts.
const FieldSettings Fields[] = {
    {38, 1.0f, 1.0f, 0.5f, 0},  {-7, 2.5f, 1.0f, 0.5f, 0},      {1000, 1.37f, 1.0f, 0.5f, 0},
    {5, 613.0f, 1.0f, 0.5f, 0}, {123456, 3.3f, 0.25f, 0.3f, 0}, {9, 1.9f, 2.0f, 0.8f, 2},
};

// Every row start of a block, some of them negative or far out, as eight-pixel runs along rows.
std::vector<float> SampleBlock(const ColorGrainSampler& sampler)
{
    std::vector<float> samples;
    const int starts[] = {-4000, -13, 0, 5, 991, 1 << 20, 40000000};
    for (int left : starts)
        for (int y = left / 3 - 4; y < left / 3 + 4; ++y)
            for (int x = left; x < left + 64; x += Lanes) {
                float out[3][Lanes];
                sampler.Sample(x, y, out);
                for (int k = 0; k < 3; ++k)
                    samples.insert(samples.end(), out[k], out[k] + Lanes);
            }
    return samples;
}

TEST(ColorGrainSampler, VectorFormEqualsThePointByPointFormBitForBit)
{
    if (!ColorGrainSampler::IsVectorised())
        GTEST_SKIP() << "the processor has no AVX2";
    for (const FieldSettings& s : Fields) {
        ColorGrainField field(s.seed);
        field.Initialize(s.cell, s.cell, s.limit, s.seed, s.ratio, 1.0f, s.octaves);
        const ColorGrainSampler sampler(field);
        const std::vector<float> vector = SampleBlock(sampler);
        std::vector<float> scalar;
        {
            const ScalarNoisePath forced;
            ASSERT_FALSE(ColorGrainSampler::IsVectorised());
            scalar = SampleBlock(sampler);
        }
        ASSERT_EQ(vector.size(), scalar.size());
        for (size_t i = 0; i < vector.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(vector[i]), std::bit_cast<std::uint32_t>(scalar[i]))
                << "seed " << s.seed << ", sample " << i << ": " << vector[i] << " vs " << scalar[i];
    }
}

} // namespace
