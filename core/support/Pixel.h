#pragma once

#include "core/support/PixelLayout.h"

#include <algorithm>

// One pixel as iterators and kernels pass it: its layout and a pointer to its samples, either
// inside an image or in the pixel's own storage.
template <typename T>
class Pixel
{
public:
    static constexpr int MaxSamples = 6;

    // A free-standing pixel over its own zeroed storage.
    Pixel()
        : samples(storage)
    {
    }
    explicit Pixel(const PixelLayout& layout)
        : layout(layout)
        , samples(storage)
    {
    }

    // A copy of a free-standing pixel has storage of its own; a copy of a pixel inside an image
    // points at the same samples.
    Pixel(const Pixel& other)
        : layout(other.layout)
        , samples(storage)
    {
        CopyFrom(other);
    }
    Pixel& operator=(const Pixel& other)
    {
        if (this != &other) {
            layout = other.layout;
            samples = storage;
            CopyFrom(other);
        }
        return *this;
    }

    const PixelLayout& Layout() const { return layout; }

    T* Samples() { return samples; }
    const T* Samples() const { return samples; }
    void PointAt(T* first) { samples = first; }
    bool UsesOwnStorage() const { return samples == storage; }

    T& operator[](int k) { return samples[k]; }
    const T& operator[](int k) const { return samples[k]; }

    // Colour sample k and the alpha sample, wherever the layout puts them.
    T& Color(int k) { return samples[layout.ColorStart() + k]; }
    const T& Color(int k) const { return samples[layout.ColorStart() + k]; }
    T& Alpha() { return samples[layout.AlphaIndex()]; }
    const T& Alpha() const { return samples[layout.AlphaIndex()]; }

private:
    void CopyFrom(const Pixel& other)
    {
        std::copy(other.storage, other.storage + MaxSamples, storage);
        if (!other.UsesOwnStorage())
            samples = other.samples;
    }

    PixelLayout layout;
    T storage[MaxSamples] = {};
    T* samples;
};
