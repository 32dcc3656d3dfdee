/*
 * Builds small test images whose samples come from a callback, and flattens an image back into a
 * list of ints so that tests can compare results with plain vectors. MakeImage asks the callback
 * for every sample of every pixel in the bounds, MakeFilledImage passes a constant callback, and
 * Samples reads the samples back in the same row-by-row order.
 */
#pragma once

#include "core/image/Image.h"

#include <functional>
#include <memory>
#include <vector>

// Small images for the resampling tests.
template <typename T>
std::shared_ptr<Image<T>> MakeImage(const PixelRect& bounds, int samples,
                                    const std::function<int(int x, int y, int s)>& value)
{
    // Four samples are treated as three colour samples plus alpha, so the layout is made with 3
    // and the alpha flag set; any other count is used as is, without alpha.
    const bool alpha = samples == 4;
    auto image = std::make_shared<Image<T>>(PixelLayout::Make(0, alpha ? 3 : samples, alpha), bounds);
    // Right and bottom are exclusive, and rows run top to bottom.
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int s = 0; s < samples; ++s)
                image->Address(x, y)[s] = static_cast<T>(value(x, y, s));
    return image;
}

template <typename T>
std::shared_ptr<Image<T>> MakeFilledImage(const PixelRect& bounds, int samples, int fill)
{
    return MakeImage<T>(bounds, samples, [fill](int, int, int) { return fill; });
}

// Every sample of the image's bounds, row by row.
template <typename T>
std::vector<int> Samples(const Image<T>& image)
{
    std::vector<int> samples;
    const PixelRect& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            for (int s = 0; s < image.samplesPerPixel; ++s)
                samples.push_back(image.Address(x, y)[s]);
    return samples;
}
