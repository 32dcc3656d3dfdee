#pragma once

#include "core/image/QMImageBuffer.h"
#include "core/resample/ResampleKernelTable.h"
#include "core/support/PixelRect.h"
#include "core/support/SafeConversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// Filtered resampling of a source buffer into the whole bounds of a destination buffer with a
// separable kernel of Taps x Taps taps (4 or 8) read from a kernel table. Each source row of the
// current window is filtered horizontally once into a ring of Taps float rows; each destination
// row is then the weighted sum of the ring's rows. Sums run over the taps in order, in single
// precision; results are truncated toward zero and clamped to 0 .. MaxValue.
template <typename T, int Taps>
class SeparableResampler
{
    static_assert(Taps == 4 || Taps == 8);

public:
    SeparableResampler(const QMImageBuffer& destination, const QMImageBuffer& source, const PixelRect& sourceRect,
                       const PixelRect& destinationRect, const std::vector<float>& kernel)
        : destination(destination)
        , source(source)
        , kernel(kernel)
        , scaleX(static_cast<double>(sourceRect.Width()) / destinationRect.Width())
        , scaleY(static_cast<double>(sourceRect.Height()) / destinationRect.Height())
        , samples(source.pixelStep)
        , rowLength(destination.bounds.Width() * samples)
    {
    }

    void Run()
    {
        if (destination.bounds.IsEmpty() || source.bounds.IsEmpty())
            return;
        BuildColumnTaps();
        ring.assign(static_cast<size_t>(Taps) * rowLength, 0.0f);
        for (int slot = 0; slot < Taps; ++slot)
            slots[slot] = slot;
        for (int j = 0; j < destination.bounds.Height(); ++j)
            ProduceRow(j);
    }

private:
    static constexpr int Lead = Taps / 2 - 1; // taps before the centre column
    static constexpr float DistanceScale = Taps == 4 ? 0.5f : 0.25f;
    static constexpr int MaxValue = sizeof(T) == 1 ? 255 : 32768;
    // Keeps tap arithmetic far from int overflow; positions beyond it are clamped anyway.
    static constexpr int64_t PositionLimit = int64_t(1) << 40;

    float LookUp(float distance) const
    {
        const int last = ResampleKernelTableSize - 1;
        return kernel[std::min(TruncateToInt(distance * DistanceScale * 9999.0f), last)];
    }

    // Looks up the raw weights of the given distances and divides them by their sum.
    void Normalise(const float (&distances)[Taps], float* weights) const
    {
        float raw[Taps];
        for (int k = 0; k < Taps; ++k)
            raw[k] = LookUp(distances[k]);
        float sum = raw[0];
        for (int k = 1; k < Taps; ++k)
            sum = sum + raw[k];
        const float q = 1.0f / sum;
        for (int k = 0; k < Taps; ++k)
            weights[k] = raw[k] * q;
    }

    // Index into 0 .. count - 1: reflected once about the first and last index, then clamped
    // (a source smaller than the kernel can still lie outside after one reflection).
    static int Reflect(int64_t index, int count)
    {
        if (index < 0)
            index = -index;
        else if (index > count - 1)
            index = 2 * int64_t(count) - 2 - index;
        return static_cast<int>(std::clamp<int64_t>(index, 0, count - 1));
    }

    static int64_t TapBase(float position)
    {
        return std::clamp<int64_t>(TruncateToInt(position), -PositionLimit, PositionLimit);
    }

    void BuildColumnTaps()
    {
        const int width = destination.bounds.Width();
        columnOffsets.resize(static_cast<size_t>(width) * Taps);
        columnWeights.resize(static_cast<size_t>(width) * Taps);
        for (int i = 0; i < width; ++i) {
            const float x = static_cast<float>(static_cast<double>(i + destination.bounds.left) * scaleX);
            const int t = TruncateToInt(x);
            const float f = x - static_cast<float>(t);
            float distances[Taps];
            for (int k = 0; k < Taps; ++k)
                distances[k] = std::fabs(f - static_cast<float>(k - Lead));
            Normalise(distances, &columnWeights[static_cast<size_t>(i) * Taps]);
            const int64_t first = TapBase(x) - source.bounds.left - Lead;
            for (int k = 0; k < Taps; ++k)
                columnOffsets[static_cast<size_t>(i) * Taps + k] = Reflect(first + k, source.bounds.Width()) * samples;
        }
    }

    void ProduceRow(int j)
    {
        const float y = static_cast<float>(static_cast<double>(j + destination.bounds.top) * scaleY);
        const int u = TruncateToInt(y);
        float distances[Taps];
        for (int k = 0; k < Taps; ++k)
            distances[k] = std::fabs(y - static_cast<float>(static_cast<int64_t>(u) + k - Lead));
        float weights[Taps];
        Normalise(distances, weights);
        LoadWindow(TapBase(y) - Lead);
        WriteRow(j, weights);
    }

    // Makes the ring hold source rows first .. first + Taps - 1, filtering only rows not yet held.
    void LoadWindow(int64_t first)
    {
        if (windowLoaded && first <= windowFirst)
            return;
        const int fresh = windowLoaded ? static_cast<int>(std::min<int64_t>(first - windowFirst, Taps)) : Taps;
        windowLoaded = true;
        windowFirst = first;
        for (int k = 0; k < Taps; ++k)
            slots[k] = (slots[k] + fresh) % Taps;
        for (int k = Taps - fresh; k < Taps; ++k)
            FilterSourceRow(first + k, &ring[static_cast<size_t>(slots[k]) * rowLength]);
    }

    void FilterSourceRow(int64_t row, float* out) const
    {
        const int rho = Reflect(row - source.bounds.top, source.bounds.Height());
        const T* sourceRow = static_cast<const T*>(source.data) + static_cast<ptrdiff_t>(rho) * source.rowStep;
        const int width = destination.bounds.Width();
        for (int i = 0; i < width; ++i) {
            const int* offsets = &columnOffsets[static_cast<size_t>(i) * Taps];
            const float* w = &columnWeights[static_cast<size_t>(i) * Taps];
            for (int s = 0; s < samples; ++s) {
                float value = static_cast<float>(sourceRow[offsets[0] + s]) * w[0];
                for (int k = 1; k < Taps; ++k)
                    value = value + static_cast<float>(sourceRow[offsets[k] + s]) * w[k];
                out[i * samples + s] = value;
            }
        }
    }

    static T ToSample(float value)
    {
        if (value >= static_cast<float>(MaxValue))
            return static_cast<T>(MaxValue);
        return static_cast<T>(std::max(TruncateToInt(value), 0));
    }

    void WriteRow(int j, const float (&weights)[Taps])
    {
        const float* rows[Taps];
        for (int k = 0; k < Taps; ++k)
            rows[k] = &ring[static_cast<size_t>(slots[k]) * rowLength];
        T* out = static_cast<T*>(destination.data) + static_cast<ptrdiff_t>(j) * destination.rowStep;
        for (int e = 0; e < rowLength; ++e) {
            float value = rows[0][e] * weights[0];
            for (int k = 1; k < Taps; ++k)
                value = value + rows[k][e] * weights[k];
            out[e] = ToSample(value);
        }
    }

    const QMImageBuffer& destination;
    const QMImageBuffer& source;
    const std::vector<float>& kernel;
    const double scaleX;
    const double scaleY;
    const int samples;                // source pixel step: every sample of a pixel is filtered alike
    const int rowLength;              // destination width * samples
    std::vector<int> columnOffsets;   // Taps source sample offsets per destination column
    std::vector<float> columnWeights; // Taps normalised weights per destination column
    std::vector<float> ring;          // Taps filtered rows
    int slots[Taps] = {};             // ring slot of each window row, first row first
    bool windowLoaded = false;
    int64_t windowFirst = 0; // source row of the window's first ring row
};
