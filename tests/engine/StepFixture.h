#pragma once

#include "core/AbortTester.h"
#include "core/Image.h"
#include "core/ParameterMap.h"
#include "core/RenderContext.h"
#include "tests/core/RecordingSink.h"
#include "tests/engine/TileImages.h"

#include <QVariant>

#include <memory>
#include <vector>

// Aborts once TestAbort has been called more than allowedTests times.
class CountingAbortTester : public AbortTester
{
public:
    explicit CountingAbortTester(int allowedTests = 1 << 30) : allowedTests(allowedTests) {}
    bool IsAborted() const override { return ++tests > allowedTests; }

    mutable int tests = 0;

private:
    int allowedTests;
};

// What a film step is run with: a parameter map, an abort tester, a progress sink and a
// context over them.
template <typename T = float>
struct StepFixture
{
    StepFixture()
    {
        context.parameters = &map;
        context.abortTester = &abortTester;
    }

    void Set(int key, const QVariant& value) { map.insert(key, value); }

    ParameterMap map;
    CountingAbortTester abortTester;
    RecordingSink sink;
    RenderContext<T> context;
};

// A float working image over rect whose samples, row by row, are the given values.
inline std::unique_ptr<Image<float>> MakeWorkingImage(const PixelLayout& layout, const PixelRect& rect,
                                                      const std::vector<float>& samples)
{
    auto image = std::make_unique<Image<float>>(layout, rect);
    size_t next = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int k = 0; k < layout.samplesPerPixel; ++k)
                image->Address(x, y)[k] = next < samples.size() ? samples[next++] : 0.0f;
    return image;
}

// The samples of an image, row by row.
inline std::vector<float> SamplesOf(const Image<float>& image)
{
    return TileSamples(image);
}
