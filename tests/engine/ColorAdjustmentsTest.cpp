/*
 * Tests ApplyColorAdjustments, the step that applies a filter colour at a density, a
 * cooling/warming amount with its two colours, master and per-colour saturation, and optional
 * brightness preservation, and also tests PixelLuminance. Parameters holds one set of settings,
 * Configure writes it into a StepFixture, and Adjust runs the step in place on an RGB float tile
 * and returns its samples. Most expected values are exact floats compared with EXPECT_EQ, so any
 * change in the step's arithmetic shows up. Progress is read from a RecordingSink, and abort is
 * checked with a counting abort tester.
 */
#include "engine/steps/ColorAdjustments.h"
#include "core/render/RenderAbortException.h"
#include "core/render/RenderException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/ScalarPath.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Three-colour float layouts without and with alpha.
const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);

// Eight pixels around the hue circle, a grey, a bright yellow, a very dark grey and an orange.
const std::vector<float> Pixels = {0.8f, 0.3f, 0.1f, 0.2f, 0.7f, 0.3f, 0.1f,    0.3f,    0.9f,    0.9f,  0.1f, 0.6f,
                                   0.5f, 0.5f, 0.5f, 0.9f, 0.9f, 0.3f, 0.0018f, 0.0018f, 0.0018f, 0.95f, 0.6f, 0.05f};

// The defaults are zero amounts, no filter colour, no brightness preservation and fixed warming
// and cooling colours written as "RGB: r g b " strings.
struct Parameters
{
    double density = 0, coolingWarming = 0, master = 0, red = 0, green = 0, blue = 0;
    const char* filter = nullptr;
    const char* warming = "RGB: 255 228 191 ";
    const char* cooling = "RGB: 191 243 255 ";
    bool preserve = false;
};

// The filter colour key is written only when one is given, so an absent colour leaves the step's
// own default in place. Every other key is written on each call.
void Configure(StepFixture<>& f, const Parameters& p)
{
    f.Set(KeyCFfd, p.density);
    f.Set(KeyCFwa, p.coolingWarming);
    f.Set(KeyCFsb, p.master);
    f.Set(KeyCSbr, p.red);
    f.Set(KeyCSbg, p.green);
    f.Set(KeyCSbb, p.blue);
    if (p.filter)
        f.Set(KeyCFfc, p.filter);
    f.Set(KeyCFwc, p.warming);
    f.Set(KeyCFco, p.cooling);
    f.Set(KeyCFpb, p.preserve);
}

// Lays the samples out four pixels wide when the pixel count is a multiple of four, and as one row
// otherwise. The 24 samples of Pixels make 8 pixels in a 4 x 2 tile, while 15 samples make a 5 x 1
// row. The sink may be null.
std::vector<float> Adjust(const Parameters& p, const std::vector<float>& samples, RecordingSink* sink = nullptr)
{
    StepFixture<> f;
    Configure(f, p);
    const int count = int(samples.size() / 3);
    const int width = count % 4 == 0 ? 4 : count;
    auto image = MakeTile<float>(Rgb, PixelRect(0, 0, width, count / width), samples);
    ApplyColorAdjustments(f.context, sink, *image);
    return TileSamples(*image);
}

// Compares exactly, sample by sample, naming the case and the index on failure.
void ExpectSamples(const std::vector<float>& actual, const std::vector<float>& expected, const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << name << " sample " << i;
}

// Zero amounts leave even out-of-range samples such as 1.5 and -0.25 untouched, although a filter
// colour is set and preservation is on.
TEST(ColorAdjustments, NeutralAmountsLeaveTheImageAlone)
{
    Parameters p;
    p.filter = "RGB: 10 20 30 ";
    p.preserve = true;
    const std::vector<float> samples = {1.5f, -0.25f, 0.5f, 0.1f, 0.2f, 0.3f};
    RecordingSink sink;
    EXPECT_EQ(Adjust(p, samples, &sink), samples);
    p.density = std::nan(""); // counts as 0
    EXPECT_EQ(Adjust(p, samples, &sink), samples);
    // The sink is shared by both runs, so an empty sink means neither run reported progress.
    EXPECT_TRUE(sink.values.empty());
}

// With filter red at 255, the "tint and warm" case keeps each red sample (0.8, 0.2, 0.1 and so on)
// and lowers green and blue. The preserving variant raises the result back toward the source
// brightness, and several samples stop at 1.0.
TEST(ColorAdjustments, FilterCoolingWarmingAndSaturation)
{
    struct Case
    {
        const char* name;
        Parameters parameters;
        std::vector<float> expected;
    };
    std::vector<Case> cases;
    {
        Parameters p;
        p.density = 60;
        p.filter = "RGB: 255 128 40 ";
        p.coolingWarming = 30;
        cases.push_back({"tint and warm", p, {0.800000012f,   0.203671172f, 0.0456913412f, 0.200000003f,   0.47523272f,
                                              0.137074068f,   0.100000009f, 0.203671172f,  0.41122216f,    0.899999976f,
                                              0.0678903759f,  0.274148136f, 0.5f,          0.339451939f,   0.228456765f,
                                              0.899999976f,   0.611013472f, 0.137074053f,  0.00179999997f, 0.001222027f,
                                              0.00082244433f, 0.949999988f, 0.407342345f,  0.0228456855f}});
        p.preserve = true;
        cases.push_back({"tint and warm, preserving brightness",
                         p,
                         {0.937895536f,   0.238777846f,   0.0535671413f,  0.284941882f, 0.677068532f,  0.195290715f,
                          0.150000006f,   0.317603946f,   0.678214967f,   1.0f,         0.0858673453f, 0.410489976f,
                          0.667018235f,   0.452841252f,   0.304769665f,   1.0f,         0.8581236f,    0.253345758f,
                          0.00240126532f, 0.00163022848f, 0.00109717064f, 1.0f,         0.575554013f,  0.044735074f}});
    }
    {
        // Beyond the gain cap of 1.5 only part of the filter is applied.
        Parameters p;
        p.density = 100;
        p.filter = "RGB: 51 77 255 ";
        p.preserve = true;
        cases.push_back({"strong blue filter, preserving brightness",
                         p,
                         {0.76554054f,    0.307842314f,   0.150000006f,   0.179305911f, 0.681409717f,  0.450000018f,
                          0.0924307704f,  0.284434766f,   1.0f,           0.793397963f, 0.0960375071f, 0.900000036f,
                          0.441809416f,   0.481088609f,   0.75f,          0.837417364f, 0.902746558f,  0.450000018f,
                          0.00159051386f, 0.00173191878f, 0.00270000007f, 0.909365952f, 0.615842581f,  0.0749999881f}});
        // A grey filter: the luminance comes back through the partial filter; the darkest pixel
        // differs too little from its filtered form and takes the plain filter.
        p.filter = "RGB: 128 128 128 ";
        cases.push_back({"grey filter, preserving brightness",
                         p,
                         {0.800000131f,
                          0.300000012f,
                          0.100000024f,
                          0.199999988f,
                          0.699999928f,
                          0.299999982f,
                          0.099999994f,
                          0.300000012f,
                          0.900000036f,
                          0.900000036f,
                          0.099999994f,
                          0.600000024f,
                          0.5f,
                          0.5f,
                          0.5f,
                          0.900000036f,
                          0.900000036f,
                          0.300000012f,
                          0.000903529464f,
                          0.000903529464f,
                          0.000903529464f,
                          0.949999988f,
                          0.600000024f,
                          0.0500000119f}});
    }
    {
        Parameters p;
        // A negative cooling/warming amount together with per-colour and master saturation;
        // several samples come out clamped at 0 or 1.
        p.coolingWarming = -70;
        p.red = 50;
        p.green = -30;
        p.blue = 20;
        p.master = 10;
        p.filter = "RGB: 255 230 160 ";
        p.preserve = true;
        cases.push_back({"cool and saturate by hue",
                         p,
                         {0.882243276f,   0.299811751f,   0.0f,           0.219270051f, 0.647374213f, 0.332246542f,
                          0.0376842022f,  0.282140493f,   1.0f,           0.922770441f, 0.0f,         0.719841659f,
                          0.43712604f,    0.523364484f,   0.543265641f,   0.811683059f, 0.95988214f,  0.301942974f,
                          0.00157365389f, 0.00188411213f, 0.00195575645f, 0.907045901f, 0.656048298f, 0.0f}});
    }
    for (const Case& c : cases) {
        RecordingSink sink;
        ExpectSamples(Adjust(c.parameters, Pixels, &sink), c.expected, c.name);
        // Each active case reports progress exactly twice, first 0.5 and then 1.0.
        EXPECT_EQ(sink.values, (std::vector<double> {0.5, 1.0})) << c.name;
    }
}

// Each case renders two parameter sets over Pixels and requires identical output, which checks
// each rule without fixing its numbers. The base sets master 10, so saturation is active on both
// sides of every comparison.
TEST(ColorAdjustments, AmountsBeyondTheirRangeAndAbsentColours)
{
    Parameters base;
    base.master = 10;
    base.filter = "RGB: 255 128 40 ";
    struct Case
    {
        const char* name;
        Parameters a;
        Parameters b;
    };
    Parameters density150 = base, density100 = base, densityNegative = base, absentFilter = base, greyFilter = base,
               noAmountBlack = base, noAmountWhite = base;
    density150.density = 150;
    density100.density = 100;
    densityNegative.density = -20;
    // Both sides use density 50, so only the filter colour differs between them.
    absentFilter.density = greyFilter.density = 50;
    absentFilter.filter = nullptr;
    greyFilter.filter = "RGB: 192 192 192 ";
    noAmountBlack.cooling = "RGB: 0 0 0 ";
    noAmountWhite.cooling = "RGB: 255 255 255 ";
    const Case cases[] = {
        {"density 150 acts as 100", density150, density100},
        {"a negative density acts as 0", densityNegative, base},
        {"an absent filter colour is grey 192", absentFilter, greyFilter},
        {"cooling/warming 0 applies no cooling colour", noAmountBlack, noAmountWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Adjust(c.a, Pixels), Adjust(c.b, Pixels)) << c.name;
}

// Master -100 sets every sample to its pixel's channel mean: (0.8 + 0.3 + 0.1) / 3 = 0.4, (0.2 +
// 0.7 + 0.3) / 3 = 0.4 and (0.9 + 0.9 + 0.3) / 3 = 0.7. A master of -250 gives the same grey as
// -100.
TEST(ColorAdjustments, SaturationLimits)
{
    Parameters grey;
    grey.master = -100;
    ExpectSamples(Adjust(grey, {0.8f, 0.3f, 0.1f, 0.2f, 0.7f, 0.3f, 0.9f, 0.9f, 0.3f}),
                  {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.7f, 0.7f, 0.7f}, "master -100");
    grey.master = -250;
    ExpectSamples(Adjust(grey, {0.8f, 0.3f, 0.1f}), {0.4f, 0.4f, 0.4f}, "master -250");

    // Red saturation alone: pure red hues gain half, green and blue keep theirs, between them blends.
    Parameters red;
    // For the red pixel 0.6, 0.3, 0.3 the mean 0.4 stays, and the deviations 0.2, -0.1 and -0.1
    // grow by half. This gives 0.7, 0.25 and 0.25.
    red.red = 50;
    ExpectSamples(
        Adjust(red, {0.6f, 0.3f, 0.3f, 0.3f, 0.6f, 0.3f, 0.3f, 0.3f, 0.6f, 0.6f, 0.45f, 0.3f, 0.6f, 0.3f, 0.35f}),
        {0.700000048f, 0.25f, 0.25f, 0.3f, 0.6f, 0.3f, 0.3f, 0.3f, 0.6f, 0.663281083f, 0.449999988f, 0.236718997f,
         0.689863145f, 0.242814407f, 0.317322493f},
        "red 50");

    // A sample already at 1 limits the factor to 1.
    Parameters more;
    more.master = 50;
    const std::vector<float> atOne = Adjust(more, {1.0f, 0.5f, 0.25f});
    EXPECT_EQ(atOne[0], 1.0f);
    EXPECT_FLOAT_EQ(atOne[1], 0.5f);
    EXPECT_FLOAT_EQ(atOne[2], 0.25f);

    // Out-of-range samples come out within [0, 1].
    for (float sample : Adjust(more, {1.5f, -0.25f, 0.5f, 2.0f, 2.0f, 2.0f})) {
        EXPECT_GE(sample, 0.0f);
        EXPECT_LE(sample, 1.0f);
    }
}

TEST(ColorAdjustments, PreservingBrightnessUnderAWhiteFilter)
{
    // Density 0: the filter is white; only luminances below 0.001 are scaled by luminance / 0.001.
    Parameters p;
    p.master = 10;
    p.filter = "RGB: 10 20 30 ";
    const std::vector<float> samples = {0.0005f, 0.0005f, 0.0005f, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.3f};
    // Without preservation the samples are unchanged. With preservation, 0.0005 is scaled by
    // 0.0005 / 0.001 to 0.00025, zero stays zero and 0.3 lies above the threshold.
    EXPECT_EQ(Adjust(p, samples), samples);
    p.preserve = true;
    ExpectSamples(Adjust(p, samples), {0.00025f, 0.00025f, 0.00025f, 0.0f, 0.0f, 0.0f, 0.3f, 0.3f, 0.3f}, "preserve");
}

// The counting tester lets one abort check pass, so the first row is turned grey at 0.4 with its
// alpha 0.25 kept. The check before the second row throws, which leaves that row as it was.
TEST(ColorAdjustments, AlphaIsKeptAndAbortStopsAtARowStart)
{
    StepFixture<> f;
    f.Set(KeyCFsb, -100.0);
    f.abortTester = CountingAbortTester(1);
    auto image = MakeTile<float>(Rgba, PixelRect(0, 0, 1, 2), {0.8f, 0.3f, 0.1f, 0.25f, 0.8f, 0.3f, 0.1f, 0.75f});
    EXPECT_THROW(ApplyColorAdjustments(f.context, &f.sink, *image), RenderAbortException);
    EXPECT_EQ(TileSamples(*image), (std::vector<float> {0.4f, 0.4f, 0.4f, 0.25f, 0.8f, 0.3f, 0.1f, 0.75f}));
}

// A layout of fewer than three colour samples has no colour to filter or saturate: the step
// refuses it before it touches a sample, in both forms, and writes nothing past the last pixel.
TEST(ColorAdjustments, RefusesLayoutsOfFewerThanThreeColourSamples)
{
    // Layouts with one colour sample without alpha, with alpha, and with alpha first, plus one
    // with two colour samples.
    const PixelLayout layouts[] = {PixelLayout::Make(4, 1, false), PixelLayout::Make(4, 1, true),
                                   PixelLayout::Make(4, 1, true, 1, 0), PixelLayout::Make(0, 2, false)};
    constexpr int Width = 3;
    constexpr int GuardSamples = 8;
    for (const bool lanes : {true, false}) {
        // While forced holds a ScalarPath the step runs in its other form; each layout is tried in
        // both.
        std::optional<ScalarPath> forced;
        if (!lanes)
            forced.emplace();
        for (const PixelLayout& layout : layouts) {
            for (const bool preserve : {false, true}) {
                StepFixture<> f;
                f.Set(KeyCFfd, 60.0);
                f.Set(KeyCFfc, "RGB: 255 128 40 ");
                f.Set(KeyCFsb, 50.0);
                f.Set(KeyCFpb, preserve);
                // The pixels fill the buffer up to its guard samples, which follow the last pixel.
                std::vector<float> buffer(Width * layout.samplesPerPixel + GuardSamples, 7.0f);
                for (int i = 0; i < Width * layout.samplesPerPixel; ++i)
                    buffer[size_t(i)] = 0.2f + 0.1f * float(i);
                const std::vector<float> before = buffer;
                QMImageBuffer pixels;
                pixels.data = buffer.data();
                pixels.bytesPerChannel = sizeof(float);
                pixels.samplesPerPixel = layout.samplesPerPixel;
                pixels.pixelBytes = layout.samplesPerPixel * int(sizeof(float));
                pixels.rowBytes = Width * pixels.pixelBytes;
                pixels.bounds = PixelRect(0, 0, Width, 1);
                // The image wraps the test's own buffer, so any write by the step appears in
                // buffer.
                Image<float> image(layout, pixels);
                EXPECT_THROW(ApplyColorAdjustments(f.context, &f.sink, image), RenderException)
                    << layout.channels << " colour samples, alpha " << layout.hasAlpha;
                EXPECT_EQ(buffer, before)
                    << layout.channels << " colour samples, alpha " << layout.hasAlpha << (lanes ? " in lanes" : "");
                EXPECT_TRUE(f.sink.values.empty());
            }
        }
    }
}

// Expected luminances are computed in the table with float arithmetic. For example, RGB 0.5, 0.25,
// 1.0 weighs its samples by 0.299, 0.587 and 0.114, and the alpha-first layout reads the same
// three colours from samples 1 to 3. Code 9 yields 0.
TEST(ColorAdjustments, PixelLuminanceByColourModel)
{
    struct Case
    {
        PixelLayout layout;
        std::vector<float> samples;
        float expected;
    };
    const Case cases[] = {
        {PixelLayout::Make(0, 3, false), {0.5f, 0.25f, 1.0f}, 0.5f * 0.299f + 0.25f * 0.587f + 0.114f},
        {PixelLayout::Make(0, 3, true, 1, 0), {0.9f, 0.5f, 0.25f, 1.0f}, 0.5f * 0.299f + 0.25f * 0.587f + 0.114f},
        {PixelLayout::Make(1, 3, false), {0.1f, 0.2f, 0.3f}, 0.3f},
        {PixelLayout::Make(2, 4, false), {1.0f, 1.0f, 1.0f, 0.5f}, (0.299f + 0.587f + 0.114f) * 0.5f},
        {PixelLayout::Make(3, 3, false), {0.7f, 0.2f, 0.3f}, 0.7f},
        {PixelLayout::Make(4, 1, true, 1, 0), {0.6f, 0.2f}, 0.6f},
        {PixelLayout::Make(500, 1, false), {0.45f}, 0.45f},
        {PixelLayout::Make(9, 3, false), {0.5f, 0.5f, 0.5f}, 0.0f},
    };
    for (const Case& c : cases) {
        Pixel<float> pixel(c.layout);
        for (size_t k = 0; k < c.samples.size(); ++k)
            pixel[int(k)] = c.samples[k];
        EXPECT_EQ(PixelLuminance(pixel), c.expected) << c.layout.layoutCode;
    }
}

} // namespace
