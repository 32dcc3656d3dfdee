#pragma once

#include "core/Image.h"

#include <gtest/gtest.h>

#include <vector>

// Every sample of image, rows top to bottom, pixels left to right.
inline std::vector<float> Samples(const Image<float>& image)
{
    std::vector<float> samples;
    const PixelRect b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            for (int k = 0; k < image.samplesPerPixel; ++k)
                samples.push_back(image.Address(x, y)[k]);
    return samples;
}

// The samples of image against expected, each within four units in the last place.
inline void ExpectSamples(const Image<float>& image, const std::vector<float>& expected)
{
    const std::vector<float> actual = Samples(image);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "sample " << i;
}
