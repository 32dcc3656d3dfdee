/*
 * Checks the grey conversion step. ConvertToGray mixes the channels of the fixture's
 * context.sourceTile by the weights in the KeyBWcm text, adjusts by the KeyIRco colour contrast,
 * and writes float greys into a working image. Each case sets these parameters on a StepFixture,
 * places a source tile and calls ConvertToGray with a source layout. The working image's rectangle
 * picks which pixels are converted. The cases cover parsing of the mixer text, scaling of integer
 * samples, pass-through of grey sources, and per-row progress and abort.
 */
#include "engine/steps/GrayConversion.h"

#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/StepFixture.h"
#include "tests/engine/TileImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);
const PixelLayout Grey = PixelLayout::Make(4, 1, false);
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);

// The grey value of one pixel of a float RGB tile under the given mixer text and colour contrast.
float GreyOf(float r, float g, float b, const QString& mixer, int contrast)
{
    StepFixture<float> fixture;
    fixture.Set(KeyBWcm, mixer);
    fixture.Set(KeyIRco, contrast);
    fixture.context.sourceTile = MakeTile<float>(Rgb, PixelRect(0, 0, 1, 1), {r, g, b});
    Image<float> working(Grey, PixelRect(0, 0, 1, 1));
    // No sink is passed, so no progress is recorded; the single working pixel at (0, 0) holds the
    // result.
    ConvertToGray(fixture.context, nullptr, Rgb, working);
    return working.Address(0, 0)[0];
}

// Weights are out of 100, so white under these three weights sums to 99.99 and reads 0.9999, not
// 1.
const QString Neutral = "33.33 33.33 33.33 1";

TEST(GrayConversion, MixesChannelsAndAppliesColourContrast)
{
    const struct
    {
        float r, g, b;
        QString mixer;
        int contrast;
        float grey;
    } cases[] = {
        {1.0f, 1.0f, 1.0f, Neutral, 0, 0.9999001026153564f},
        {1.0f, 0.0f, 0.0f, Neutral, 0, 0.33330002427101135f},
        {0.0f, 1.0f, 0.0f, Neutral, 0, 0.33330002427101135f},
        {0.0f, 0.0f, 1.0f, Neutral, 0, 0.33330002427101135f},
        {0.8f, 0.9f, 0.1f, "100 0 0 0", 0, 0.8f},
        {0.8f, 0.9f, 0.1f, "100 0 0 1", 0, 0.8f},
        {1.0f, 1.0f, 1.0f, "50 50 50 1", 0, 1.0f},              // 1.5 clamped
        {0.0f, 0.0f, 1.0f, Neutral, 100, 0.04348805174231529f}, // blue keeps 13 %
        {0.0f, 1.0f, 0.0f, Neutral, 100, 0.9988916516304016f},  // green almost tripled
        {0.0f, 0.0f, 1.0f, Neutral, -100, 0.5824727416038513f}, // blue lightened
        {0.1f, 0.9f, 0.85f, Neutral, 100, 0.4456596374511719f}, // cyan: both bands
        {0.1f, 0.9f, 0.85f, Neutral, -60, 0.6517519950866699f},
        {0.8f, 0.9f, 0.1f, Neutral, 60, 0.889028787612915f}, // yellow-green band only
        {0.8f, 0.9f, 0.1f, Neutral, 0, 0.5999400615692139f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GreyOf(c.r, c.g, c.b, c.mixer, c.contrast), c.grey)
            << c.r << " " << c.g << " " << c.b << " mixer " << c.mixer.toStdString() << " contrast " << c.contrast;
}

TEST(GrayConversion, ContrastLeavesGreyPixelsAlone)
{
    // A pixel with equal red, green and blue gets the same grey at contrast 100 as at contrast 0.
    EXPECT_EQ(GreyOf(0.5f, 0.5f, 0.5f, Neutral, 100), GreyOf(0.5f, 0.5f, 0.5f, Neutral, 0));
}

TEST(GrayConversion, MalformedMixerKeepsTheNeutralWeights)
{
    const float neutralWhite = 0.9999001026153564f;
    // None of these texts changes the weights, so white keeps reading 0.9999, as under Neutral.
    for (const QString& text : {QString(), QString("50 50"), QString("50 50  50 1"), QString("50 50 50 1 ")})
        EXPECT_EQ(GreyOf(1.0f, 1.0f, 1.0f, text, 0), neutralWhite) << text.toStdString();
    // Four parts with one that is not a number: that weight reads as 0.
    EXPECT_EQ(GreyOf(1.0f, 0.5f, 0.25f, "abc 100 0 0", 0), 0.5f);
}

TEST(GrayConversion, ParseChannelMixerReadsFourParts)
{
    ChannelMixerValues values;
    // Weights may be fractional or negative; a fourth part of 0 leaves equalize off, and "yes" on
    // the next parse turns it on.
    ParseChannelMixer(values, "40 35.5 -5 0");
    EXPECT_EQ(values.red, 40.0);
    EXPECT_EQ(values.green, 35.5);
    EXPECT_EQ(values.blue, -5.0);
    EXPECT_FALSE(values.equalize);
    ParseChannelMixer(values, "1 2 3 yes");
    EXPECT_TRUE(values.equalize);
    // Three parts are not accepted, so the values from the last good parse stay and red is still
    // 1.
    ParseChannelMixer(values, "7 8 9");
    EXPECT_EQ(values.red, 1.0);
}

TEST(GrayConversion, IntegerSamplesAreScaledToUnit)
{
    // The weights sum to 100, so a white pixel maps to exactly 1.
    const QString mixer = "40 35 25 1";
    {
        StepFixture<unsigned char> fixture;
        fixture.Set(KeyBWcm, mixer);
        fixture.Set(KeyIRco, 30);
        fixture.context.sourceTile =
            MakeTile<unsigned char>(Rgba, PixelRect(0, 0, 2, 1), {255, 255, 255, 51, 200, 100, 50, 255});
        Image<float> working(GreyAlpha, PixelRect(0, 0, 2, 1));
        ConvertToGray(fixture.context, nullptr, Rgba, working);
        EXPECT_EQ(TileSamples(working), (std::vector<float> {1.0f, 0.2f, 0.4999999701976776f, 1.0f}));
    }
    {
        StepFixture<unsigned short> fixture;
        fixture.Set(KeyBWcm, mixer);
        fixture.Set(KeyIRco, 30);
        // For 16-bit samples, full scale is 32768, not 65535: white 32768 gives 1 and alpha 16384
        // gives 0.5.
        fixture.context.sourceTile = MakeTile<unsigned short>(Rgba, PixelRect(0, 0, 2, 1),
                                                              {32768, 32768, 32768, 16384, 30000, 10000, 5000, 32768});
        Image<float> working(GreyAlpha, PixelRect(0, 0, 2, 1));
        ConvertToGray(fixture.context, nullptr, Rgba, working);
        EXPECT_EQ(TileSamples(working), (std::vector<float> {1.0f, 0.5f, 0.51116943359375f, 1.0f}));
    }
}

TEST(GrayConversion, GreyDestinationCopiesTheFirstSample)
{
    StepFixture<float> fixture;
    fixture.Set(KeyBWcm, "100 0 0 0");
    fixture.Set(KeyIRco, 100);
    fixture.context.sourceTile = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 2, 1), {1.7f, 0.5f, 0.3f, 1.0f});
    Image<float> working(GreyAlpha, PixelRect(0, 0, 2, 1));
    // With a grey source layout, the mixer and contrast are not applied: 1.7 stays above 1, and
    // alpha passes as is.
    ConvertToGray(fixture.context, nullptr, GreyAlpha, working);
    EXPECT_EQ(TileSamples(working), (std::vector<float> {1.7f, 0.5f, 0.3f, 1.0f}));
}

TEST(GrayConversion, WalksTheWorkingRectangleWithProgressAndAbort)
{
    StepFixture<unsigned char> fixture;
    fixture.Set(KeyBWcm, "100 0 0 0");
    std::vector<unsigned char> samples;
    for (int i = 0; i < 4 * 4; ++i)
        samples.insert(samples.end(), {static_cast<unsigned char>(i * 10), 0, 0});
    fixture.context.sourceTile = MakeTile<unsigned char>(Rgb, PixelRect(10, 20, 14, 24), samples);

    // Columns 11–12 and rows 21–23 of the 4×4 source tile, so only six source pixels are read.
    Image<float> working(Grey, PixelRect(11, 21, 13, 24));
    ConvertToGray(fixture.context, &fixture.sink, Rgb, working);
    EXPECT_EQ(TileSamples(working),
              (std::vector<float> {50 / 255.0f, 60 / 255.0f, 90 / 255.0f, 100 / 255.0f, 130 / 255.0f, 140 / 255.0f}));
    // One progress value for each of the three finished rows, ending at 1.
    EXPECT_EQ(fixture.sink.values, (std::vector<double> {1.0 / 3.0, 2.0 / 3.0, 1.0}));

    StepFixture<unsigned char> aborting;
    // With a tester built with 1, the conversion writes the first row and throws before the
    // second.
    aborting.abortTester = CountingAbortTester(1);
    aborting.context.sourceTile = fixture.context.sourceTile;
    aborting.Set(KeyBWcm, "100 0 0 0");
    Image<float> partial(Grey, PixelRect(11, 21, 13, 24));
    // All six samples start at −1, so rows left unwritten after the abort still show −1.
    for (float* p = partial.Data(); p != partial.Address(11, 23) + 2; ++p)
        *p = -1.0f;
    EXPECT_THROW(ConvertToGray(aborting.context, nullptr, Rgb, partial), RenderAbortException);
    EXPECT_EQ(TileSamples(partial), (std::vector<float> {50 / 255.0f, 60 / 255.0f, -1, -1, -1, -1}));
}

} // namespace
