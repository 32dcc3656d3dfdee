/*
 * Tests the toning step. It colours a destination tile of 8-bit, 16-bit or float samples from a
 * float grey working tile, using two inks, each with a colour text, a strength and a position.
 * ToningRun puts those settings and the intensity on a StepFixture. Its Tone method builds both
 * tiles over one row, runs ApplyToning and returns the destination samples. The tests pin down the
 * band InkBand gives for each grey value and position, worked results in each sample type, how
 * intensity blends with what the destination held, and how alpha, grey destinations, tile overlap
 * and abort are handled.
 */
#include "engine/steps/Toning.h"

#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/VelarixFilter.h"
#include "tests/engine/StepFixture.h"
#include "tests/engine/TileImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);
const PixelLayout AlphaFirstRgb = PixelLayout::Make(0, 3, true, 1, 0);
const PixelLayout Grey = PixelLayout::Make(4, 1, false);
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);

// One ink as put on the parameters; InkBand below takes the position scaled by 0.01.
struct InkSettings
{
    QString colour;
    int strength;
    int position;
};

const InkSettings Brown {"RGB: 60 30 0 ", 100, 50};
const InkSettings Blue {"RGB: 0 0 60 ", 100, 50};
// With strength 0 this ink does nothing, whatever its colour: two of these leave only the grey.
const InkSettings NoInk {"RGB: 0 0 60 ", 0, 50};

template <typename T>
struct ToningRun : StepFixture<T>
{
    ToningRun(const InkSettings& ink1, const InkSettings& ink2, int intensity)
    {
        this->Set(KeyBW1c, ink1.colour);
        this->Set(KeyBW1s, ink1.strength);
        this->Set(KeyBW1p, ink1.position);
        this->Set(KeyBW2c, ink2.colour);
        this->Set(KeyBW2s, ink2.strength);
        this->Set(KeyBW2p, ink2.position);
        this->Set(KeyIntn, intensity);
    }

    // Tones a one-row destination of the given samples over a grey working row.
    std::vector<T> Tone(const PixelLayout& layout, const std::vector<T>& destinationSamples,
                        const std::vector<float>& grey, bool hostAppliesIntensity = false)
    {
        // One pixel per grey value, so the destination samples must fill that many pixels in the
        // given layout.
        const PixelRect rect(0, 0, static_cast<int>(grey.size()), 1);
        auto destination = MakeTile<T>(layout, rect, destinationSamples);
        auto working = MakeTile<float>(Grey, rect, grey);
        this->context.hostAppliesIntensity = hostAppliesIntensity;
        ApplyToning(this->context, &this->sink, *working, *destination);
        return TileSamples(*destination);
    }
};

using Bytes = std::vector<unsigned char>;
using Shorts = std::vector<unsigned short>;
using Floats = std::vector<float>;

TEST(Toning, InkBandFollowsThePositionTable)
{
    // Position 50 gives a band rising from 0 at grey 0 to 1 at grey 0.5 and back down. The other
    // rows are exact float results, hence EXPECT_EQ.
    const float F[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    const struct
    {
        int position;
        float band[5];
    } rows[] = {
        {0, {1.0f, 0.84375f, 0.5f, 0.15625f, 0.0f}},
        {20, {0.6480000615119934f, 0.98876953125f, 0.68359375f, 0.23193359375f, 0.0f}},
        {50, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {80, {0.0f, 0.0f, 0.3520001173019409f, 0.9720000624656677f, 0.6479998826980591f}},
        {100, {0.0f, 0.0f, 0.0f, 0.5f, 1.0f}},
    };
    for (const auto& row : rows)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(InkBand(F[i], static_cast<float>(row.position) * 0.01f), row.band[i])
                << "position " << row.position << " grey " << F[i];
}

TEST(Toning, WorkedExamplesOnEightBits)
{
    // At intensity 100 the old destination samples play no part; only the grey and the inks do.
    EXPECT_EQ(ToningRun<unsigned char>(Brown, NoInk, 100).Tone(Rgb, {0, 0, 0}, {0.25f}), (Bytes {81, 69, 57}));
    EXPECT_EQ(ToningRun<unsigned char>(NoInk, {"RGB: 0 0 60 ", 100, 80}, 100).Tone(Rgb, {0, 0, 0}, {0.75f}),
              (Bytes {154, 154, 177}));
    EXPECT_EQ(ToningRun<unsigned char>(Brown, Blue, 100).Tone(Rgb, {0, 0, 0}, {0.5f}), (Bytes {120, 111, 120}));
    // Black and white lie outside an ink at the middle.
    EXPECT_EQ(ToningRun<unsigned char>(Brown, Blue, 100).Tone(Rgb, {9, 9, 9, 9, 9, 9}, {0.0f, 1.0f}),
              (Bytes {0, 0, 0, 255, 255, 255}));
}

TEST(Toning, ToneValuesInEachSampleType)
{
    // Scaled by 255 and cut down to whole numbers, these floats give the 81, 69, 57 of the 8-bit
    // test. The 16-bit results over 32768 match the 8-bit 154 and 177 in the same way.
    EXPECT_EQ(ToningRun<float>(Brown, NoInk, 100).Tone(Rgb, {0.0f, 0.0f, 0.0f}, {0.25f}),
              (Floats {0.3191176652908325f, 0.2720588445663452f, 0.22499999403953552f}));
    EXPECT_EQ(ToningRun<unsigned short>(NoInk, {"RGB: 0 0 60 ", 100, 80}, 100).Tone(Rgb, {1000, 1000, 1000}, {0.75f}),
              (Shorts {19798, 19798, 22796}));
    // Two inks at different strengths and positions, 16-bit at full and 8-bit at 75 % intensity.
    const InkSettings ink1 {"RGB: 60 30 0 ", 70, 20};
    const InkSettings ink2 {"RGB: 0 0 60 ", 40, 90};
    EXPECT_EQ(ToningRun<unsigned short>(ink1, ink2, 100).Tone(Rgb, {0, 0, 0}, {0.6f}), (Shorts {19134, 18432, 18295}));
    // At 75 % the result is 10 + 0.75 (target - 10), where the target is the 16-bit result
    // rescaled to 255. For green: 18432 / 32768 x 255 = 143.4, and 10 + 0.75 x 133.4 = 110.1,
    // stored as 110.
    EXPECT_EQ(ToningRun<unsigned char>(ink1, ink2, 75).Tone(Rgb, {10, 10, 10}, {0.6f}), (Bytes {114, 110, 109}));
}

TEST(Toning, IntensityBlendsWithTheSource)
{
    // No ink: the grey value, blended by the intensity.
    EXPECT_EQ(ToningRun<unsigned char>(NoInk, NoInk, 100).Tone(Rgba, {200, 10, 30, 77}, {0.25f}),
              (Bytes {63, 63, 63, 77}));
    // Grey 0.25 is 63.75 on the 8-bit scale. At 50 %: 200 + 0.5 (63.75 - 200) = 131.9, stored as
    // 131.
    EXPECT_EQ(ToningRun<unsigned char>(NoInk, NoInk, 50).Tone(Rgb, {200, 200, 200}, {0.25f}), (Bytes {131, 131, 131}));
    EXPECT_EQ(ToningRun<unsigned char>(NoInk, NoInk, 0).Tone(Rgb, {200, 7, 255}, {0.25f}), (Bytes {200, 7, 255}));
    // 16-bit samples run up to 32768: the 40000 comes back as 32768 even at intensity 0.
    EXPECT_EQ(ToningRun<unsigned short>(NoInk, NoInk, 0).Tone(Rgb, {40000, 32768, 12345}, {0.25f}),
              (Shorts {32768, 32768, 12345}));
    // The blend uses the old 40000 before any clamping: (40000 + 8192) / 2 = 24096, where 8192 is
    // grey 0.25 of 32768.
    EXPECT_EQ(ToningRun<unsigned short>(NoInk, NoInk, 50).Tone(Rgb, {40000, 40000, 40000}, {0.25f}),
              (Shorts {24096, 24096, 24096}));
    // A host that applies the intensity itself gets the toned values whatever Intn holds.
    EXPECT_EQ(ToningRun<unsigned char>(Brown, NoInk, 30).Tone(Rgb, {0, 0, 0}, {0.25f}, true), (Bytes {81, 69, 57}));
    // Above 100 the blend goes beyond the target: clamped for integer samples only.
    EXPECT_EQ(ToningRun<float>(NoInk, NoInk, 200).Tone(Rgb, {0.5f, 0.5f, 0.5f}, {0.9f}),
              (Floats {1.2999999523162842f, 1.2999999523162842f, 1.2999999523162842f}));
    // 128 + 2 (229.5 - 128) = 331, clamped to 255.
    EXPECT_EQ(ToningRun<unsigned char>(NoInk, NoInk, 200).Tone(Rgb, {128, 128, 128}, {0.9f}), (Bytes {255, 255, 255}));
}

TEST(Toning, GreyOutsideTheUnitRangeIsTonedByTheSameFormulas)
{
    // Position 0 puts the band at the dark end: grey 1.5 takes no ink and passes through as a
    // float. Grey -0.2 is tinted to negative green and blue, which 8 bits clamp to 0.
    const InkSettings blackInk {"RGB: 60 30 0 ", 100, 0};
    EXPECT_EQ(ToningRun<float>(blackInk, NoInk, 100).Tone(Rgb, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {-0.2f, 1.5f}),
              (Floats {0.002785906195640564f, -0.08564704656600952f, -0.1740799844264984f, 1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(ToningRun<unsigned char>(blackInk, NoInk, 100).Tone(Rgb, {9, 9, 9, 9, 9, 9}, {-0.2f, 1.5f}),
              (Bytes {0, 0, 0, 255, 255, 255}));
}

TEST(Toning, UnreadableInkColourIsTheDefaultGrey)
{
    // Both unreadable texts give three equal channels, 172 at grey 0.5 against 127 without ink, so
    // the fallback ink is neutral.
    EXPECT_EQ(ToningRun<unsigned char>({"Teal: 1 2 3", 50, 50}, NoInk, 100).Tone(Rgb, {0, 0, 0}, {0.5f}),
              (Bytes {172, 172, 172}));
    EXPECT_EQ(ToningRun<unsigned char>({"", 50, 50}, NoInk, 100).Tone(Rgb, {0, 0, 0}, {0.5f}), (Bytes {172, 172, 172}));
}

TEST(Toning, GreyDestinationTakesTheBlendedGreyWithoutInk)
{
    // Grey 0.25 and 0.5 become 63 and 127 (127.5 kept as 127). The alphas 33 and 44 are kept, and
    // neither ink tints a one-channel destination.
    EXPECT_EQ(ToningRun<unsigned char>(Brown, Blue, 100).Tone(GreyAlpha, {200, 33, 0, 44}, {0.25f, 0.5f}),
              (Bytes {63, 33, 127, 44}));
    EXPECT_EQ(ToningRun<unsigned char>(Brown, Blue, 50).Tone(Grey, {200}, {0.25f}), (Bytes {131}));
}

TEST(Toning, AlphaFirstLayoutKeepsItsAlpha)
{
    // Alpha 66 stays first and the colour matches the 81, 69, 57 of the alpha-free layout.
    EXPECT_EQ(ToningRun<unsigned char>(Brown, NoInk, 100).Tone(AlphaFirstRgb, {66, 0, 0, 0}, {0.25f}),
              (Bytes {66, 81, 69, 57}));
}

TEST(Toning, WritesOnlyTheOverlapWithProgressAndAbort)
{
    ToningRun<unsigned char> run(NoInk, NoInk, 100);
    auto destination = MakeTile<unsigned char>(Grey, PixelRect(0, 0, 3, 3), Bytes(9, 7));
    auto working = MakeTile<float>(Grey, PixelRect(1, 1, 5, 5), std::vector<float>(16, 1.0f));
    ApplyToning(run.context, &run.sink, *working, *destination);
    // The working tile spans (1, 1) to (5, 5) and the destination (0, 0) to (3, 3). Only their 2 x
    // 2 overlap takes grey 1.0 as 255, the rest keeps 7, and there is one progress value for each
    // overlapping row.
    EXPECT_EQ(TileSamples(*destination), (Bytes {7, 7, 7, 7, 255, 255, 7, 255, 255}));
    EXPECT_EQ(run.sink.values, (std::vector<double> {0.5, 1.0}));

    ToningRun<unsigned char> aborting(Brown, NoInk, 100);
    // The first poll passes and the second throws, so only the first row is toned.
    aborting.abortTester = CountingAbortTester(1);
    auto partial = MakeTile<unsigned char>(Rgb, PixelRect(0, 0, 1, 2), Bytes(6, 0));
    auto grey = MakeTile<float>(Grey, PixelRect(0, 0, 1, 2), {0.25f, 0.25f});
    EXPECT_THROW(ApplyToning(aborting.context, nullptr, *grey, *partial), RenderAbortException);
    EXPECT_EQ(TileSamples(*partial), (Bytes {81, 69, 57, 0, 0, 0}));
}

} // namespace
