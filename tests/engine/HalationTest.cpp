/*
 * Checks the halation glow on grey float images. ApplyHalation reads the opacity (KeyIRho) and
 * spread (KeyIRhg) from a parameter map. It sizes a radius from the spread and the host rectangle,
 * then lifts bright areas and their neighbours toward white in place, using a scratch image of the
 * working image's shape. HalationRun wraps a StepFixture, so each case only sets the two
 * parameters and calls Run. Uniform and ExpectGreys build and check 12×10 tiles.
 */
#include "engine/steps/Halation.h"

#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/Focus.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

const PixelLayout Grey = PixelLayout::Make(4, 1, false);
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);
// Mean side 500: a spread of 20 gives a radius of 2 pixels.
const PixelRect Host(0, 0, 600, 400);

struct HalationRun : StepFixture<float>
{
    HalationRun(int opacity, double spread)
    {
        Set(KeyIRho, opacity);
        Set(KeyIRhg, spread);
    }
    void Run(Image<float>& working, double scale = 1.0)
    {
        // Each run gets a fresh scratch image with the same layout and bounds as the working
        // image.
        Image<float> scratch(working.Layout(), working.Bounds());
        ApplyHalation(map, abortTester, scale, Host, &sink, scratch, working);
    }
};

// 120 pixels over (3, 4)–(15, 14); each is the given grey, followed by the alpha when the layout
// has one.
std::shared_ptr<Image<float>> Uniform(const PixelLayout& layout, float grey, float alpha = 1.0f)
{
    std::vector<float> samples;
    for (int i = 0; i < 12 * 10; ++i) {
        samples.push_back(grey);
        if (layout.hasAlpha)
            samples.push_back(alpha);
    }
    return MakeTile<float>(layout, PixelRect(3, 4, 15, 14), samples);
}

void ExpectGreys(const Image<float>& image, float expected, float tolerance)
{
    const std::vector<float> samples = TileSamples(image);
    // Steps by samplesPerPixel, so only the grey sample of each pixel is checked, never the alpha.
    for (size_t i = 0; i < samples.size(); i += static_cast<size_t>(image.samplesPerPixel))
        ASSERT_NEAR(samples[i], expected, tolerance) << "sample " << i;
}

TEST(Halation, RadiusIsAShareOfTheMeanSideAtLeastOnePixel)
{
    // Radius is the mean side × spread / 5000: (3000 + 2000) / 2 = 2500, and 2500 × 20 / 5000 =
    // 10. A 300×200 rectangle with spread 1 gives 0.05, which is raised to 1; a NaN spread also
    // gives 1.
    EXPECT_EQ(HalationRadius(20.0, PixelRect(0, 0, 3000, 2000)), 10.0f);
    EXPECT_EQ(HalationRadius(1.0, PixelRect(0, 0, 300, 200)), 1.0f);
    EXPECT_EQ(HalationRadius(std::nan(""), PixelRect(0, 0, 3000, 2000)), 1.0f);
}

TEST(Halation, OffWithoutPositiveOpacity)
{
    // Zero or negative opacity leaves every grey exactly as it was and reports no progress.
    for (const int opacity : {0, -20}) {
        HalationRun run(opacity, 20.0);
        auto working = Uniform(Grey, 0.9f);
        run.Run(*working);
        ExpectGreys(*working, 0.9f, 0.0f);
        EXPECT_TRUE(run.sink.values.empty());
    }
}

TEST(Halation, UniformImagesGlowByThresholdAndOpacity)
{
    // On a uniform tile, each case reduces to one pixel's arithmetic. At grey 0.8 the mask is 0.5,
    // and the lift 0.5 × (1 − 0.8) gives 0.9; half opacity halves the lift to 0.85.
    const struct
    {
        int opacity;
        double spread;
        float grey;
        float expected;
    } cases[] = {
        {100, 20.0, 0.8f, 0.9f},                 // threshold 0.6: mask 0.5
        {50, 20.0, 0.8f, 0.85f},                 // half the glow
        {100, 20.0, 0.55f, 0.55f},               // below the threshold
        {100, 20.0, 1.0f, 1.0f},                 // white stays white
        {100, 100.0, 0.6f, 0.8000000715255737f}, // threshold 0.2
        {100, 140.0, 0.3f, 0.451200008392334f},  // threshold 0
        {100, -60.0, 1.0f, 1.0f},                // threshold 1: only white, and finite
        {100, -60.0, 0.9f, 0.9f},
        {300, 20.0, 0.8f, 1.0f}, // the mask times opacity is clamped to 1
    };
    for (const auto& c : cases) {
        HalationRun run(c.opacity, c.spread);
        auto working = Uniform(Grey, c.grey);
        run.Run(*working);
        // The tolerance absorbs float rounding in the blur of a constant mask.
        ExpectGreys(*working, c.expected, 2e-6f);
    }
}

TEST(Halation, BrightAreasLiftTheirDarkNeighbours)
{
    HalationRun run(100, 20.0);
    std::vector<float> samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 40; ++x)
            samples.insert(samples.end(), {x < 20 ? 1.0f : 0.0f, 0.5f});
    auto working = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 40, 8), samples);
    run.Run(*working);
    // Row 4 lies mid-tile, away from the top and bottom edges.
    const float* row = working->Address(0, 4);
    EXPECT_EQ(row[19 * 2], 1.0f);
    EXPECT_NEAR(row[20 * 2], 0.5f, 0.2f); // about half the blurred mask reaches the edge
    for (int x = 20; x < 39; ++x)
        EXPECT_GT(row[x * 2], row[(x + 1) * 2]) << x;
    // With a 2-pixel radius, the glow has all but died out by column 39.
    EXPECT_LT(row[39 * 2], 1e-3f);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(row[x * 2 + 1], 0.5f);   // alpha untouched
    EXPECT_FALSE(run.sink.values.empty()); // the blur reports into the step's sink
}

TEST(Halation, AbortInTheBlurLeavesTheImageUnchanged)
{
    HalationRun run(100, 20.0);
    // A tester built with 0 throws at its first check inside the blur; every grey must still read
    // 0.8 afterwards.
    run.abortTester = CountingAbortTester(0);
    auto working = Uniform(Grey, 0.8f);
    EXPECT_THROW(run.Run(*working), RenderAbortException);
    ExpectGreys(*working, 0.8f, 0.0f);
}

TEST(Halation, FocusStepGlowsGreyImagesOnly)
{
    for (const bool colour : {false, true}) {
        HalationRun run(100, 20.0);
        auto working = Uniform(GreyAlpha, 0.8f, 1.0f);
        // Host bounds make the focus step's radius match the direct runs, so a grey image glows to
        // the same 0.9.
        run.context.imageBounds = Host;
        ApplyFocus(run.context, &run.sink, nullptr, *working, colour);
        ExpectGreys(*working, colour ? 0.8f : 0.9f, 2e-6f);
    }
}

} // namespace
