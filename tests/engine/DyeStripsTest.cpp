/*
 * Runs ApplyDyeStrips on small float tiles and compares the results exactly. Each test configures
 * a StepFixture with the three strip enable flags, per-strip filter amounts and dye colours, and
 * the KeyCGcs system. It then runs the step, usually through RunStrips on a single row, and checks
 * the samples and the sink's progress values with EXPECT_EQ. When KeyCGcs is left unset, the step
 * works as subtractive.
 */
#include "engine/steps/DyeStrips.h"
#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

namespace {

// Three colour samples per pixel and no alpha.
const PixelLayout Rgb = PixelLayout::Make(0, 3, false);

// Red, yellow, grey.
const std::vector<float> Primaries = {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f};

// One pixel in each sextant of the hue circle, red to magenta.
const std::vector<float> Sextants = {0.8f, 0.3f, 0.1f,  0.6f, 0.7f, 0.2f, 0.1f, 0.9f,  0.4f,
                                     0.2f, 0.5f, 0.95f, 0.7f, 0.1f, 0.8f, 0.9f, 0.05f, 0.3f};

void Enable(StepFixture<>& f, bool s1, bool s2, bool s3)
{
    f.Set(KeyCFs1, s1);
    f.Set(KeyCFs2, s2);
    f.Set(KeyCFs3, s3);
}

// The neutral filters and dyes: strip 1 records red, yellow and magenta in red, strip 2 yellow,
// green and cyan in green, strip 3 cyan, blue and magenta in blue.
void SetNeutralStrips(StepFixture<>& f)
{
    // Only the three filters each strip records are set to 100; the other filters of a strip stay
    // unset.
    for (int key : {KeyCFr1, KeyCFy1, KeyCFm1, KeyCFy2, KeyCFg2, KeyCFc2, KeyCFc3, KeyCFb3, KeyCFm3})
        f.Set(key, 100);
    f.Set(KeyCFd1, "RGB: 255 0 0 ");
    f.Set(KeyCFd2, "RGB: 0 255 0 ");
    f.Set(KeyCFd3, "RGB: 0 0 255 ");
}

// Filters below 0 and above 100, with dyes that are not pure primaries, so none of the expected
// values in UnusualFiltersAndDyesInEverySextant comes out as a plain 0, 0.5 or 1.
void SetUnusualStrips(StepFixture<>& f)
{
    const int keys[3][6] = {{KeyCFr1, KeyCFy1, KeyCFg1, KeyCFc1, KeyCFb1, KeyCFm1},
                            {KeyCFr2, KeyCFy2, KeyCFg2, KeyCFc2, KeyCFb2, KeyCFm2},
                            {KeyCFr3, KeyCFy3, KeyCFg3, KeyCFc3, KeyCFb3, KeyCFm3}};
    // Rows are strips 1 to 3, and columns follow the key order r, y, g, c, b, m.
    const int values[3][6] = {{80, 120, -20, 10, 0, 55}, {30, 100, 90, -40, 15, 0}, {0, 5, 20, 100, 140, 70}};
    for (int n = 0; n < 3; ++n)
        for (int c = 0; c < 6; ++c)
            f.Set(keys[n][c], values[n][c]);
    f.Set(KeyCFd1, "RGB: 240 30 10 ");
    f.Set(KeyCFd2, "RGB: 20 200 60 ");
    f.Set(KeyCFd3, "RGB: 35 40 230 ");
}

std::vector<float> RunStrips(StepFixture<>& f, const std::vector<float>& samples)
{
    // Samples are read as consecutive RGB triples, so the tile is one row of size / 3 pixels.
    const int width = int(samples.size() / 3);
    auto image = MakeTile<float>(Rgb, PixelRect(0, 0, width, 1), samples);
    ApplyDyeStrips(f.context, &f.sink, *image);
    return TileSamples(*image);
}

TEST(DyeStrips, NoStripEnabledLeavesTheImageAlone)
{
    StepFixture<> f;
    SetNeutralStrips(f);
    f.Set(KeyCGcs, ValueCGad);
    Enable(f, false, false, false);
    // Out-of-range samples such as 1.5 and -0.5 must come back unchanged with no progress
    // reported, even with the additive system chosen.
    const std::vector<float> samples = {1.5f, -0.5f, 0.25f, 0.1f, 0.2f, 0.3f};
    EXPECT_EQ(RunStrips(f, samples), samples);
    EXPECT_TRUE(f.sink.values.empty());
}

TEST(DyeStrips, NeutralStripsReproducePrimariesAndGrey)
{
    struct Case
    {
        const char* name;
        int system;
        const char* dyes[3];
    };
    // With dyes matching each system, red, yellow and grey must come back bit for bit in both
    // systems.
    const Case cases[] = {
        {"additive", ValueCGad, {"RGB: 255 0 0 ", "RGB: 0 255 0 ", "RGB: 0 0 255 "}},
        {"subtractive cyan magenta yellow", ValueCGsu, {"RGB: 0 255 255 ", "RGB: 255 0 255 ", "RGB: 255 255 0 "}},
    };
    for (const Case& c : cases) {
        StepFixture<> f;
        SetNeutralStrips(f);
        Enable(f, true, true, true);
        f.Set(KeyCGcs, c.system);
        f.Set(KeyCFd1, c.dyes[0]);
        f.Set(KeyCFd2, c.dyes[1]);
        f.Set(KeyCFd3, c.dyes[2]);
        EXPECT_EQ(RunStrips(f, Primaries), Primaries) << c.name;
        // The one-row tile yields a single progress value of 1.0.
        EXPECT_EQ(f.sink.values, std::vector<double> {1.0});
    }
}

TEST(DyeStrips, OnlyTheFirstStripEnabled)
{
    StepFixture<> additive;
    SetNeutralStrips(additive);
    Enable(additive, true, false, false);
    additive.Set(KeyCGcs, ValueCGad);
    // (s1, 0, 0): strip 1 passes red, yellow and magenta fully.
    EXPECT_EQ(RunStrips(additive, {1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f}),
              (std::vector<float> {1.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));

    StepFixture<> subtractive; // no CGcs: subtractive
    SetNeutralStrips(subtractive);
    Enable(subtractive, true, false, false);
    // Strips 2 and 3 lay their full red, green and blue dyes: black.
    EXPECT_EQ(RunStrips(subtractive, Primaries), std::vector<float>(9, 0.0f));
}

TEST(DyeStrips, UnusualFiltersAndDyesInEverySextant)
{
    struct Case
    {
        const char* name;
        int system;
        bool strip2;
        std::vector<float> expected;
    };
    // The expected floats are compared exactly, so any change in the order of the step's float
    // arithmetic can break these cases.
    const Case cases[] = {
        {"additive",
         ValueCGad,
         true,
         {0.74686271f, 0.457254887f, 0.234117642f, 0.708235323f, 0.656470597f, 0.404705852f, 0.130588233f, 0.41921562f,
          0.553333342f, 0.365294099f, 0.299607813f, 0.945686281f, 0.504313707f, 0.244313747f, 0.639215708f,
          0.677156866f, 0.294215649f, 0.283235282f}},
        {"subtractive",
         ValueCGsu,
         true,
         {0.112734251f, 0.169527486f, 0.396745086f, 0.241029069f, 0.234638274f, 0.475437015f, 0.25452885f,
          0.0731134936f, 0.0365006253f, 0.204653367f, 0.261640817f, 0.0905711725f, 0.125948176f, 0.286887735f,
          0.141342551f, 0.0943458676f, 0.204220295f, 0.258560747f}},
        {"additive without strip 2",
         ValueCGad,
         false,
         {0.711568594f, 0.104313724f, 0.128235295f, 0.654117644f, 0.115294114f, 0.242352918f}},
        {"subtractive without strip 2",
         ValueCGsu,
         false,
         {0.0179298986f, 0.150858715f, 0.161114767f, 0.0264649f, 0.197216466f, 0.146626681f}},
    };
    for (const Case& c : cases) {
        StepFixture<> f;
        SetUnusualStrips(f);
        Enable(f, true, c.strip2, true);
        f.Set(KeyCGcs, c.system);
        // Input takes as many samples from Sextants as the case expects: all six pixels, or only
        // the red and yellow sextants when strip 2 is off.
        const std::vector<float> input(Sextants.begin(), Sextants.begin() + c.expected.size());
        EXPECT_EQ(RunStrips(f, input), c.expected) << c.name;
    }
}

TEST(DyeStrips, ColourSamplesFollowALeadingAlpha)
{
    StepFixture<> f;
    SetNeutralStrips(f);
    Enable(f, true, false, false);
    f.Set(KeyCGcs, ValueCGad);
    // Make(0, 3, true, 1, 0) puts alpha first: 0.25 is alpha and must stay, while the grey 0.5
    // colour passes strip 1 into red only. The sink is null, so the step must run without one.
    auto image = MakeTile<float>(PixelLayout::Make(0, 3, true, 1, 0), PixelRect(0, 0, 1, 1), {0.25f, 0.5f, 0.5f, 0.5f});
    ApplyDyeStrips(f.context, nullptr, *image);
    EXPECT_EQ(TileSamples(*image), (std::vector<float> {0.25f, 0.5f, 0.0f, 0.0f}));
}

TEST(DyeStrips, AbortStopsAtTheStartOfARow)
{
    StepFixture<> f;
    Enable(f, true, false, false); // subtractive with grey dyes everywhere
    // The expected samples show the first row processed and the second still at 1.0 when the throw
    // comes.
    f.abortTester = CountingAbortTester(1);
    auto image = MakeTile<float>(Rgb, PixelRect(0, 0, 1, 2), {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_THROW(ApplyDyeStrips(f.context, &f.sink, *image), RenderAbortException);
    // Row 1: strip 1 at level 1, strips 2 and 3 lay the default grey 192: 1 - (1 - 192 / 255) = 192 / 255 twice.
    const float grey = 1.0f - (1.0f - 192.0f / 255.0f);
    // The two grey dye terms multiply: 192 / 255 is about 0.753, and squared it is about 0.567.
    const float first = grey * grey;
    EXPECT_EQ(TileSamples(*image), (std::vector<float> {first, first, first, 1.0f, 1.0f, 1.0f}));
}

} // namespace
