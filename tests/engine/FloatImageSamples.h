#pragma once

#include "core/image/Image.h"
#include "tests/engine/TileImages.h"

#include <gtest/gtest.h>

#include <vector>

// The samples of image against expected, each within four units in the last place.
inline void ExpectSamples(const Image<float>& image, const std::vector<float>& expected)
{
    const std::vector<float> actual = TileSamples(image);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "sample " << i;
}
