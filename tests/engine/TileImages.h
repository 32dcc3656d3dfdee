#pragma once

#include "core/image/Image.h"

#include <memory>
#include <vector>

// A tile of sample type T over rect whose samples, row by row, are the given values (0 past
// their end).
template <typename T>
std::shared_ptr<Image<T>> MakeTile(const PixelLayout& layout, const PixelRect& rect, const std::vector<T>& samples)
{
    auto image = std::make_shared<Image<T>>(layout, rect);
    size_t next = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int k = 0; k < layout.samplesPerPixel; ++k)
                image->Address(x, y)[k] = next < samples.size() ? samples[next++] : T(0);
    return image;
}

// Every sample of the image, row by row.
template <typename T>
std::vector<T> TileSamples(const Image<T>& image)
{
    std::vector<T> samples;
    const PixelRect& rect = image.Bounds();
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int k = 0; k < image.samplesPerPixel; ++k)
                samples.push_back(image.Address(x, y)[k]);
    return samples;
}
