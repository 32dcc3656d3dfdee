/*
 * Tests ClampColorSamples on float tiles of three layouts: no alpha, alpha last and alpha first.
 * Each tile is run once in the step's lane form and once with a ScalarPath forcing the other form.
 * Colour samples must come out in [0, 1], with NaN and -Inf as 0 and Inf as 1. Every alpha sample,
 * including NaN, infinities and values outside [0, 1], must come out unchanged.
 */
#include "engine/steps/ColorClamp.h"
#include "tests/engine/ScalarPath.h"
#include "tests/engine/TileImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Special values the clamp must handle in colour samples and leave alone in alpha.
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Each layout's colour samples come out in [0, 1] (NaN as 0) and its alpha sample as it went in,
// in both forms of the step.
TEST(ColorClamp, ClampsTheColourSamplesOfEveryLayoutAndKeepsAlpha)
{
    struct Case
    {
        const char* name;
        PixelLayout layout;
        std::vector<float> samples;
        std::vector<float> expected;
    };
    // Five pixels a row, so that a row of samples without alpha takes a run of four and one more.
    const Case cases[] = {
        {"no alpha",
         PixelLayout::Make(0, 3, false),
         {-0.25f, 0.5f, 2.0f, NaN, Inf, -Inf, 1.0f, 0.0f, -0.0f, 0.75f, 1e30f, -1e-30f, 0.25f, 1.5f, 0.125f},
         {0.0f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.75f, 1.0f, 0.0f, 0.25f, 1.0f, 0.125f}},
        {"alpha last",
         PixelLayout::Make(0, 3, true),
         {-0.25f, 0.5f, 2.0f,  1.5f,  NaN,  Inf, 0.25f, -0.5f, 1.0f,   0.0f,
          3.0f,   7.0f, 0.75f, -2.0f, 0.5f, NaN, 0.25f, 1.5f,  0.125f, -Inf},
         {0.0f, 0.5f, 1.0f,  1.5f, 0.0f, 1.0f, 0.25f, -0.5f, 1.0f,   0.0f,
          1.0f, 7.0f, 0.75f, 0.0f, 0.5f, NaN,  0.25f, 1.0f,  0.125f, -Inf}},
        {"alpha first",
         PixelLayout::Make(0, 3, true, 1, 0),
         {1.5f, -0.25f, 0.5f, 2.0f,  -0.5f, NaN,  Inf,  0.25f, 7.0f, 1.0f,
          0.0f, 3.0f,   NaN,  0.75f, -2.0f, 0.5f, -Inf, 0.25f, 1.5f, 0.125f},
         {1.5f, 0.0f, 0.5f, 1.0f,  -0.5f, 0.0f, 1.0f, 0.25f, 7.0f, 1.0f,
          0.0f, 1.0f, NaN,  0.75f, 0.0f,  0.5f, -Inf, 0.25f, 1.0f, 0.125f}},
    };
    // While forced holds a ScalarPath the step takes its other form, and the same cases must give
    // the same results.
    for (const bool lanes : {true, false}) {
        std::optional<ScalarPath> forced;
        if (!lanes)
            forced.emplace();
        for (const Case& c : cases) {
            // The tile starts at (2, 1) rather than the origin and holds one row of five pixels.
            auto image = MakeTile<float>(c.layout, PixelRect(2, 1, 7, 2), c.samples);
            ClampColorSamples(*image);
            const std::vector<float> actual = TileSamples(*image);
            ASSERT_EQ(actual.size(), c.expected.size()) << c.name;
            for (size_t i = 0; i < actual.size(); ++i) {
                // NaN never compares equal, so expected NaN alpha samples are checked with isnan
                // instead.
                if (std::isnan(c.expected[i]))
                    EXPECT_TRUE(std::isnan(actual[i])) << c.name << " sample " << i << (lanes ? " in lanes" : "");
                else
                    EXPECT_EQ(actual[i], c.expected[i]) << c.name << " sample " << i << (lanes ? " in lanes" : "");
            }
        }
    }
}

} // namespace
