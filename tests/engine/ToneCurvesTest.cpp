/*
 * Tests the tone-curve step through its two entry points on small float tiles. ApplyToneCurves
 * sends each colour sample through its own channel's curve and then through the RGB curve.
 * ApplyPushAndCurves works on a grey tile and uses only the RGB curve together with the push. The
 * curve texts and the push are set as parameters on a StepFixture; its sink collects progress
 * values and its abort tester counts polls. The expected samples are worked by hand from the
 * contrast formulas quoted in the comments. The progress values and poll counts show that rows are
 * handled one at a time, and that a neutral setting touches no row.
 */
#include "engine/steps/ToneCurves.h"
#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
// Alpha comes first: the tests read sample 0 as alpha and samples 1 to 3 as red, green and blue.
const PixelLayout AlphaFirstRgb = PixelLayout::Make(0, 3, true, 1, 0);
// One grey sample followed by its alpha; the tests check that the alpha, 0.5, is never curved.
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);

// Gives all four curves a two-point identity text, so each test only overwrites the curve it cares
// about.
void SetNeutralCurves(StepFixture<>& f)
{
    f.Set(KeyCErg, "RGBCurve: 2 0 0 0 0 0 0  1 1 ");
    f.Set(KeyCEre, "RedCurve: 2 0 0 0 0 0 0  1 1 ");
    f.Set(KeyCEgr, "GreenCurve: 2 0 0 0 0 0 0  1 1 ");
    f.Set(KeyCEbl, "BlueCurve: 2 0 0 0 0 0 0  1 1 ");
}

TEST(ToneCurves, NeutralCurvesWithoutPushLeaveTheImageAlone)
{
    const std::vector<float> samples = {1.3f, -0.2f, 0.25f, 0.5f, 0.75f, 2.0f};
    StepFixture<> neutral;
    SetNeutralCurves(neutral);
    StepFixture<> empty; // missing curve texts count as identity curves
    // Both fixtures must hand back the exact input, including 1.3, -0.2 and 2.0, which an active
    // curve clamps. Together with the empty sink and zero abort polls, this shows that neutral
    // curves without push never enter the row loop.
    for (StepFixture<>* f : {&neutral, &empty}) {
        auto colour = MakeTile<float>(Rgb, PixelRect(0, 0, 1, 2), samples);
        ApplyToneCurves(f->context, &f->sink, *colour);
        EXPECT_EQ(TileSamples(*colour), samples);
        auto grey = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 1, 3), samples);
        ApplyPushAndCurves(f->context, &f->sink, *grey);
        EXPECT_EQ(TileSamples(*grey), samples);
        EXPECT_TRUE(f->sink.values.empty());
        EXPECT_EQ(f->abortTester.tests, 0);
    }
}

TEST(ToneCurves, PushRaisesTheContrastOfTheRgbCurve)
{
    StepFixture<> f;
    SetNeutralCurves(f);
    // With neutral curves, push 1.5 gives the formula below with contrast 0.5, e.g. 0.25 becomes
    // 0.25 + 0.5 (0.125 - 0.25) = 0.1875 and 0.75 becomes 0.8125.
    f.Set(KeyBWpu, 1.5); // contrast 0.5
    // v < 0.5: v + 0.5 (2 v^2 - v); v >= 0.5: v + 0.5 ((1 - v) - 2 (1 - v)^2); outside [0, 1] clamped.
    auto image = MakeTile<float>(Rgb, PixelRect(3, 5, 5, 7),
                                 {0.25f, 0.75f, 0.5f, 0.0f, 1.0f, 1.3f, -0.2f, 0.125f, 0.875f, 0.75f, 0.25f, 0.5f});
    ApplyToneCurves(f.context, &f.sink, *image);
    EXPECT_EQ(TileSamples(*image), (std::vector<float> {0.1875f, 0.8125f, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, 0.078125f,
                                                        0.921875f, 0.8125f, 0.1875f, 0.5f}));
    // The tile is 2 x 2 pixels, so there is one progress value per row, (row + 1) / height, and
    // one abort poll per row.
    EXPECT_EQ(f.sink.values, (std::vector<double> {0.5, 1.0}));
    EXPECT_EQ(f.abortTester.tests, 2);
}

TEST(ToneCurves, PushedContrastStaysWithinPlusMinusOne)
{
    struct Case
    {
        const char* rgbCurve;
        double push;
        float expected; // for a sample of 0.25
    };
    // Contrasts beyond the bounds must stop at -1 or 1. With contrast -1, a sample below 0.5
    // follows a square root instead of the polynomial of the previous test.
    const Case cases[] = {
        {"RGBCurve: 2 0 0 0 0 0 0  1 1 ", -6.0, 0.35355338f}, // contrast -1: sqrt(0.5 * 0.25)
        {"RGBCurve: 2 0 0.8 0 0 0 0  1 1 ", 3.0, 0.125f},     // contrast 1: 0.25 + (0.125 - 0.25)
        {"RGBCurve: 2 0 0.8 0 0 0 0  1 1 ", -1.5, 0.2125f},   // contrast 0.3: 0.25 - 0.3 * 0.125
    };
    for (const Case& c : cases) {
        StepFixture<> f;
        f.Set(KeyCErg, c.rgbCurve);
        f.Set(KeyBWpu, c.push);
        auto grey = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 1, 1), {0.25f, 0.5f});
        ApplyPushAndCurves(f.context, &f.sink, *grey);
        EXPECT_FLOAT_EQ(TileSamples(*grey)[0], c.expected) << c.rgbCurve << " push " << c.push;
        EXPECT_EQ(TileSamples(*grey)[1], 0.5f);
    }
}

TEST(ToneCurves, ColourCurvesActBeforeTheRgbCurve)
{
    StepFixture<> f;
    SetNeutralCurves(f);
    f.Set(KeyCEre, "RedCurve: 2 0 0 0 0 0 1  1 0 ");   // y = 1 - x
    f.Set(KeyCErg, "RGBCurve: 2 0 0 0 0 0 0  1 0.5 "); // y = x / 2
    // Red is 0.25: the red curve makes it 0.75 and the RGB curve halves that to 0.375. Had the RGB
    // curve run first, red would end at 1 - 0.125 = 0.875.
    auto image = MakeTile<float>(AlphaFirstRgb, PixelRect(0, 0, 1, 1), {0.9f, 0.25f, 0.25f, 0.5f});
    // A null progress sink must be accepted.
    ApplyToneCurves(f.context, nullptr, *image);
    const std::vector<float> out = TileSamples(*image);
    EXPECT_EQ(out[0], 0.9f);
    EXPECT_FLOAT_EQ(out[1], 0.375f);
    EXPECT_FLOAT_EQ(out[2], 0.125f);
    EXPECT_FLOAT_EQ(out[3], 0.25f);
}

TEST(ToneCurves, EverySampleOfARowTakesItsColourCurveThenTheRgbCurve)
{
    // Three pixels: nine colour samples, side by side without alpha. A colour curve from (0, 0)
    // to (1, 1) still makes NaN and values at or below 0 the +0 that an RGB curve starting at
    // y = 0.2 lifts to 0.2.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Per pixel the samples are red, green, blue, so only 0.25, 2.0 and inf meet the red curve.
    // NaN and -0.0 check that neither a NaN nor a negative zero leaves the step.
    const std::vector<float> samples = {0.25f, -0.0f, nan, 2.0f, 0.5f, -1.0f, inf, 0.75f, 0.125f};
    struct Case
    {
        const char* name;
        const char* rgbCurve;
        const char* redCurve;
        std::vector<float> expected;
    };
    // Lifted: 0.25 becomes 0.2 + 0.8 x 0.25 = 0.4, while 2.0 and inf clamp to 1. Inverted red: 2.0
    // clamps to 1 before the red curve turns it into 0, then halving keeps 0.
    const Case cases[] = {
        {"halving",
         "RGBCurve: 2 0 0 0 0 0 0  1 0.5 ",
         "RedCurve: 2 0 0 0 0 0 0  1 1 ",
         {0.125f, 0.0f, 0.0f, 0.5f, 0.25f, 0.0f, 0.5f, 0.375f, 0.0625f}},
        {"lifted",
         "RGBCurve: 2 0 0 0 0 0 0.2  1 1 ",
         "RedCurve: 2 0 0 0 0 0 0  1 1 ",
         {0.4f, 0.2f, 0.2f, 1.0f, 0.6f, 0.2f, 1.0f, 0.8f, 0.3f}},
        {"inverted red, halving",
         "RGBCurve: 2 0 0 0 0 0 0  1 0.5 ",
         "RedCurve: 2 0 0 0 0 0 1  1 0 ",
         {0.375f, 0.0f, 0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.375f, 0.0625f}},
    };
    for (const Case& c : cases) {
        for (const PixelLayout& layout : {Rgb, AlphaFirstRgb}) {
            SCOPED_TRACE(testing::Message() << c.name << (layout.hasAlpha ? " with alpha" : ""));
            StepFixture<> f;
            SetNeutralCurves(f);
            f.Set(KeyCErg, c.rgbCurve);
            f.Set(KeyCEre, c.redCurve);
            std::vector<float> tile;
            // Builds each pixel from three samples, with an alpha of 0.5 in front when the layout
            // has one.
            for (size_t i = 0; i < samples.size(); i += 3) {
                if (layout.hasAlpha)
                    tile.push_back(0.5f);
                tile.insert(tile.end(), samples.begin() + i, samples.begin() + i + 3);
            }
            auto image = MakeTile<float>(layout, PixelRect(0, 0, 3, 1), tile);
            ApplyToneCurves(f.context, nullptr, *image);
            std::vector<float> out = TileSamples(*image);
            if (layout.hasAlpha) {
                for (size_t i = 0; i < 3; ++i) {
                    EXPECT_EQ(out[i * 3], 0.5f);
                    // Each erase shifts the later alphas down by one, so the next alpha again sits
                    // at i * 3: they start at 0, 4 and 8 and are found at 0, 3 and 6.
                    out.erase(out.begin() + i * 3);
                }
            }
            ASSERT_EQ(out.size(), c.expected.size());
            for (size_t i = 0; i < out.size(); ++i) {
                EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
                // Also rejects -0.0, which EXPECT_FLOAT_EQ would accept as 0.0.
                EXPECT_FALSE(std::signbit(out[i])) << i;
            }
        }
    }
}

TEST(ToneCurves, BlackAndWhiteUsesOnlyTheRgbCurve)
{
    StepFixture<> f;
    SetNeutralCurves(f);
    // The inverted red curve would turn 0.25 into 0.75 if the grey path used it.
    f.Set(KeyCEre, "RedCurve: 2 0 0 0 0 0 1  1 0 ");
    auto grey = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 2, 1), {0.25f, 0.5f, 0.75f, 1.0f});
    ApplyPushAndCurves(f.context, &f.sink, *grey);
    EXPECT_EQ(TileSamples(*grey), (std::vector<float> {0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(f.sink.values, std::vector<double> {1.0}); // the loop still ran
}

TEST(ToneCurves, MalformedCurveTextsCountAsIdentityCurves)
{
    StepFixture<> f;
    f.Set(KeyCErg, "RedCurve: 2 0 0 0 0 0 1  1 0 "); // another channel's prefix
    f.Set(KeyCEre, "RedCurve: 2 0 0 0 0");           // points declared but missing: (0, 0) twice, one point
    f.Set(KeyCEgr, "GreenCurve: 0 0 0 0 0");         // no points
    // A number instead of a text also falls back to identity.
    f.Set(KeyCEbl, 42);
    f.Set(KeyBWpu, 1.5);
    // With push 1.5 an identity curve maps 0.25 to 0.1875 and 0.75 to 0.8125, as blue and green
    // show. Red ends at 0 instead: its cut-short text leaves the constant curve of a single point
    // at (0, 0).
    auto image = MakeTile<float>(Rgb, PixelRect(0, 0, 1, 1), {0.25f, 0.75f, 0.25f});
    ApplyToneCurves(f.context, nullptr, *image);
    EXPECT_EQ(TileSamples(*image), (std::vector<float> {0.0f, 0.8125f, 0.1875f}));
}

TEST(ToneCurves, OnePointChannelIsTheConstantCurveOfItsY)
{
    struct Case
    {
        const char* name;
        bool colorFilm;
        int key;
        const char* text;
        std::vector<float> expected; // of the pixel 0.25, 0.5, 0.75 (Color Film) or the grey 0.25
    };
    // With contrast 0.5 the constant 0.6 becomes 0.6 + 0.5 ((1 - 0.6) - 2 (1 - 0.6)^2) = 0.64.
    const Case cases[] = {
        {"ColorFilmRgb", true, KeyCErg, "RGBCurve: 1 0 0 0 0 0.3 0.6", {0.6f, 0.6f, 0.6f}},
        {"ColorFilmRed", true, KeyCEre, "RedCurve: 1 0 0.5 0 0 0.3 0.6", {0.64f, 0.5f, 0.75f}},
        {"BlackAndWhiteRgb", false, KeyCErg, "RGBCurve: 1 0 0.5 0 0 0.8 0.6", {0.64f}},
        {"BlackAndWhiteRed", false, KeyCEre, "RedCurve: 1 0 0 0 0 0.3 0.6", {0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepFixture<> f;
        SetNeutralCurves(f);
        f.Set(c.key, c.text);
        std::vector<float> out;
        if (c.colorFilm) {
            auto image = MakeTile<float>(Rgb, PixelRect(0, 0, 1, 1), {0.25f, 0.5f, 0.75f});
            ApplyToneCurves(f.context, nullptr, *image);
            out = TileSamples(*image);
        } else {
            auto grey = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 1, 1), {0.25f, 0.5f});
            ApplyPushAndCurves(f.context, nullptr, *grey);
            out = TileSamples(*grey);
            EXPECT_EQ(out[1], 0.5f); // alpha
            out.resize(1);
        }
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << i;
    }
}

TEST(ToneCurves, AbortStopsAtTheStartOfARow)
{
    StepFixture<> f;
    f.Set(KeyBWpu, 1.5);
    // The first poll passes and the second throws. The first row is pushed to 0.1875 and reports
    // once, and the other two rows stay 0.25.
    f.abortTester = CountingAbortTester(1);
    auto grey = MakeTile<float>(PixelLayout::Make(4, 1, false), PixelRect(0, 0, 2, 3),
                                {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f});
    EXPECT_THROW(ApplyPushAndCurves(f.context, &f.sink, *grey), RenderAbortException);
    EXPECT_EQ(TileSamples(*grey), (std::vector<float> {0.1875f, 0.1875f, 0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(f.sink.values.size(), 1u);
}

} // namespace
