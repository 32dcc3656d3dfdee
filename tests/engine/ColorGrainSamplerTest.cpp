#include "engine/noise/ColorGrainSampler.h"
#include "tests/engine/ScalarPath.h"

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

// Blocks of one to BlockRows rows from row starts some of them negative or far out (the last so far
// that the finer octaves' lattice cells are held at 2^30), as runs of every length up to three
// groups of lanes, so that each lane position starts and ends a run.
std::vector<float> SampleBlocks(const ColorGrainSampler& sampler)
{
    std::vector<float> samples;
    const int starts[] = {-4000, -13, 0, 5, 991, 1 << 20, 40000000, 1 << 28};
    for (int left : starts)
        for (int y = left / 3 - 4; y < left / 3 + 4; ++y)
            for (int count = 1; count <= 3 * Lanes; ++count) {
                const int rows = 1 + (y + count) % ColorGrainSampler::BlockRows;
                std::vector<float> out[ColorGrainSampler::BlockRows][3];
                float* outputs[ColorGrainSampler::BlockRows][3];
                for (int r = 0; r < rows; ++r)
                    for (int k = 0; k < 3; ++k) {
                        out[r][k].assign(count + 1, -7.0f);
                        outputs[r][k] = out[r][k].data();
                    }
                sampler.SampleRows(left + count, y, count, rows, outputs);
                for (int r = 0; r < rows; ++r)
                    for (const std::vector<float>& o : out[r])
                        samples.insert(samples.end(), o.begin(), o.end());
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
        const std::vector<float> vector = SampleBlocks(sampler);
        std::vector<float> scalar;
        {
            const ScalarPath forced;
            ASSERT_FALSE(ColorGrainSampler::IsVectorised());
            scalar = SampleBlocks(sampler);
        }
        ASSERT_EQ(vector.size(), scalar.size());
        for (size_t i = 0; i < vector.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(vector[i]), std::bit_cast<std::uint32_t>(scalar[i]))
                << "seed " << s.seed << ", sample " << i << ": " << vector[i] << " vs " << scalar[i];
    }
}

} // namespace
