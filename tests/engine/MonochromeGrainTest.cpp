/*
 * Checks the monochrome grain step in two ways: DeriveMonochromeGrain is compared field by field
 * against exact float settings, and ApplyMonochromeGrain is run through GrainRun on small float
 * tiles. The tiles' output is compared with FBMField noise sampled through ReferenceNoise.
 * GrainRun writes the step's parameters into the fixture's map and passes the fixture's context,
 * sink and abort tester, so each test can read back progress values and abort checks. The seed the
 * expectations use is seedValue plus imageIndex, which with the defaults 7 and 3 gives the 10 used
 * by ReferenceNoise. Most comparisons are exact, so a change in the order of float operations
 * shows up as a failure.
 */
#include "engine/steps/MonochromeGrain.h"

#include "core/render/RenderAbortException.h"
#include "engine/noise/FBMField.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Tiles with one sample per pixel; GreyAlpha adds an alpha sample after each grey, so its sample
// vectors alternate grey and alpha.
const PixelLayout Grey = PixelLayout::Make(4, 1, false);
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);

// One configuration of the step for one run; a fresh GrainRun per run keeps sink progress values
// and abort counts from mixing between runs.
struct GrainRun : StepFixture<float>
{
    // KeyCGau is false, so the cell size comes from KeyCGsa, 1.5 pixels, rather than from the
    // image size. The default roughness of 50 gives the linear curve with gain 0.3, as the first
    // DerivedSettings case shows.
    GrainRun(double strength, double shadow, double midtone, double highlight, int roughness = 50)
    {
        Set(KeyCGst, strength);
        Set(KeyCGsh, shadow);
        Set(KeyCGmi, midtone);
        Set(KeyCGhi, highlight);
        Set(KeyCGgo, roughness);
        Set(KeyCGau, false);
        Set(KeyCGsa, 1.5);
    }

    void Run(Image<float>& working, int seedValue = 7, int imageIndex = 3)
    {
        RunKeeping(working, working.Bounds(), seedValue, imageIndex);
    }

    // kept only limits where grain is written; the whole working image is still walked row by row,
    // so progress comes for every row even when kept misses the image.
    void RunKeeping(Image<float>& working, const PixelRect& kept, int seedValue = 7, int imageIndex = 3)
    {
        // The image bounds and index are the same for every tile handed in, so different tiles of
        // one image run with the same context.
        context.imageBounds = PixelRect(0, 0, 300, 200);
        context.imageIndex = imageIndex;
        ApplyMonochromeGrain(context, &sink, working, seedValue, kept);
    }
};

// The fractal noise the grain step draws from for the given seed and cell size.
struct ReferenceNoise
{
    // Same field arguments and octave ratio as the step is expected to use; any difference here
    // makes the exact comparisons below fail.
    ReferenceNoise(int seed, float cellSize)
    {
        field.Initialize(0, 0, 256, false, seed, 1.0f, cellSize, 1.0f, true);
        field.SetOctaves(0.5f);
    }
    // Samples at the pixel's image coordinates, not its offset within the tile.
    float At(int x, int y) const { return field.Sample(NoisePoint {static_cast<float>(x), static_cast<float>(y)}); }

    FBMField field;
};

std::shared_ptr<Image<float>> Uniform(const PixelRect& rect, float grey)
{
    // One grey per pixel, width times height samples, matching the one-channel Grey layout.
    return MakeTile<float>(Grey, rect, std::vector<float>(static_cast<size_t>(rect.Width() * rect.Height()), grey));
}

TEST(MonochromeGrain, DerivedSettings)
{
    // Where no push is set, amounts are strength percent times tone percent: in the first case 50%
    // × 25% = 0.125 and 50% × 35% = 0.175.
    const struct
    {
        KeyValues values;
        PixelRect image;
        double scale;
        MonochromeGrainSettings expected;
    } cases[] = {
        // Automatic size, 135 film, shorter side 3000: 2.5 pixels.
        {{{KeyCGst, 50.0},
          {KeyCGsh, 25.0},
          {KeyCGmi, 35.0},
          {KeyCGhi, 10.0},
          {KeyCGgo, 50},
          {KeyCGau, true},
          {KeyCGff, ValuefiF1},
          {KeyCGsr, 1.0}},
         PixelRect(0, 0, 4500, 3000),
         1.0,
         {{0.125f, 0.17499999701976776f, 0.05000000074505806f}, {0.30000001192092896f, true, 0.0f, 0.0f}, 2.5f}},
        // Absolute size below a pixel in a half-size preview, pushed: tone amounts reduced.
        {{{KeyCGst, 80.0},
          {KeyCGsh, 40.0},
          {KeyCGmi, 60.0},
          {KeyCGhi, 90.0},
          {KeyCGgo, 80},
          {KeyBWpu, 1.5},
          {KeyCGau, false},
          {KeyCGsa, 0.5}},
         PixelRect(0, 0, 100, 100),
         2.0,
         {{0.12000000476837158f, 0.1680000126361847f, 0.24000000953674316f},
          {0.23622047901153564f, false, 1.4259257316589355f, 0.6073384881019592f},
          1.0f}},
        // 4x5 film on a small image: the size is raised to 1.5.
        {{{KeyCGst, 100.0},
          {KeyCGsh, 100.0},
          {KeyCGmi, 100.0},
          {KeyCGhi, 100.0},
          {KeyCGgo, 100},
          {KeyCGau, true},
          {KeyCGff, ValuefiF3},
          {KeyCGsr, 2.0}},
         PixelRect(0, 0, 500, 800),
         1.0,
         {{1.0f, 1.0f, 1.0f}, {0.23076924681663513f, false, 1.3333332538604736f, 0.44444429874420166f}, 1.5f}},
        // Negative push and an unknown film format, which counts as 135.
        {{{KeyCGst, 100.0},
          {KeyCGsh, 100.0},
          {KeyCGmi, 100.0},
          {KeyCGhi, 100.0},
          {KeyCGgo, 0},
          {KeyBWpu, -3.0},
          {KeyCGau, true},
          {KeyCGff, FourCharCode("XXXX")},
          {KeyCGsr, 1.0}},
         PixelRect(0, 0, 6000, 4800),
         1.0,
         {{0.800000011920929f, 0.800000011920929f, 0.800000011920929f},
          {0.4285714626312256f, false, -0.3333333134651184f, 0.4444443881511688f},
          2.4000000953674316f}},
    };
    for (const auto& c : cases) {
        ParameterMap map;
        Insert(map, c.values);
        // scale is the preview scale; in the second case an absolute size of 0.5 at scale 2.0 ends
        // as a cell size of 1.0.
        const MonochromeGrainSettings s = DeriveMonochromeGrain(map, c.image, c.scale);
        const MonochromeGrainSettings& e = c.expected;
        EXPECT_EQ(s.amounts.shadow, e.amounts.shadow);
        EXPECT_EQ(s.amounts.midtone, e.amounts.midtone);
        EXPECT_EQ(s.amounts.highlight, e.amounts.highlight);
        EXPECT_EQ(s.roughness.gain, e.roughness.gain);
        EXPECT_EQ(s.roughness.linear, e.roughness.linear);
        EXPECT_EQ(s.roughness.A, e.roughness.A);
        EXPECT_EQ(s.roughness.B, e.roughness.B);
        EXPECT_EQ(s.cellSize, e.cellSize);
    }
}

TEST(MonochromeGrain, UnusableGrainSizesGiveNoGrain)
{
    // Negative, zero and NaN sizes must each give settings for which IsNeutral holds, even though
    // strength and midtone are nonzero.
    for (const double size : {-2.0, 0.0, std::nan("")}) {
        ParameterMap map;
        map.insert(KeyCGst, 100.0);
        map.insert(KeyCGmi, 50.0);
        map.insert(KeyCGsa, size);
        EXPECT_TRUE(DeriveMonochromeGrain(map, PixelRect(0, 0, 10, 10), 1.0).IsNeutral()) << size;
    }
}

TEST(MonochromeGrain, ToneAmountsBeyondFloatCountAsZero)
{
    // A strength of 1e40 percent is still a float, 1e41 percent is not: its amounts are infinite,
    // or NaN where the tone's weight is 0.
    const float large = static_cast<float>(1e40 * 0.01);
    // 1e40 × 0.01 = 1e38 lies below the float maximum of about 3.4e38, but 1e41 × 0.01 = 1e39 does
    // not; the shadow weight of 0 keeps the first case's shadow at exactly 0.
    const struct
    {
        double strength;
        GrainToneAmounts expected;
    } cases[] = {
        {1e40, {0.0f, large * 0.5f, large}},
        {1e41, {0.0f, 0.0f, 0.0f}},
        {-1e41, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        ParameterMap map;
        Insert(map, {{KeyCGst, c.strength}, {KeyCGsh, 0.0}, {KeyCGmi, 50.0}, {KeyCGhi, 100.0}, {KeyCGsa, 2.0}});
        const GrainToneAmounts amounts = DeriveMonochromeGrain(map, PixelRect(0, 0, 10, 10), 1.0).amounts;
        EXPECT_EQ(amounts.shadow, c.expected.shadow) << c.strength;
        EXPECT_EQ(amounts.midtone, c.expected.midtone) << c.strength;
        EXPECT_EQ(amounts.highlight, c.expected.highlight) << c.strength;
    }
}

TEST(MonochromeGrain, NeutralAmountsLeaveTheImageAlone)
{
    // Strength 0 must return before any row: no pixel changes, no progress value and not one abort
    // check.
    GrainRun run(0.0, 25.0, 35.0, 10.0);
    auto working = Uniform(PixelRect(0, 0, 4, 3), 1.5f);
    run.Run(*working);
    EXPECT_EQ(TileSamples(*working), std::vector<float>(12, 1.5f));
    EXPECT_TRUE(run.sink.values.empty());
    EXPECT_EQ(run.abortTester.tests, 0);
}

TEST(MonochromeGrain, LinearRoughnessAddsTheNoiseToMidGrey)
{
    // Strength 100 with only the midtone at 100 gives a midtone amount of 1, so at grey 0.5 the
    // result must be exactly the gain, 0.30000001, times the reference noise plus 0.5.
    GrainRun run(100.0, 0.0, 100.0, 0.0);
    // The offset rectangle shows that noise is indexed by image position: pixel (5, 8) uses the
    // noise at (5, 8), not at (0, 0).
    const PixelRect rect(5, 8, 15, 14);
    auto working = Uniform(rect, 0.5f);
    run.Run(*working);
    const ReferenceNoise noise(10, 1.5f);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            EXPECT_EQ(working->Address(x, y)[0], 0.30000001f * noise.At(x, y) + 0.5f) << x << "," << y;
}

TEST(MonochromeGrain, RoughnessCurveShapesTheNoise)
{
    // Roughness 100: t = 0.8, A = 4/3, B = 4/9 (as floats).
    GrainRun run(100.0, 0.0, 100.0, 0.0, 100);
    const PixelRect rect(0, 0, 12, 6);
    auto working = Uniform(rect, 0.5f);
    run.Run(*working);
    const float A = 1.3333332538604736f, B = 0.44444429874420166f, gain = 0.23076924681663513f;
    const ReferenceNoise noise(10, 1.5f);
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const float n = noise.At(x, y);
            // The curve works on |n|: B / ((1 − A) − |n|) + A, with the negative branch the same
            // expression after mirroring n. With these A and B, n = 0 gives −1.333 + 1.333 = 0 and
            // n = 1 gives −0.333 + 1.333 = 1. The result is clamped to [0, 1] and then takes the
            // sign of n.
            float T = n >= 0.0f ? B / ((1.0f - A) - n) + A : B / (n + (1.0f - A)) + A;
            T = std::min(1.0f, std::max(0.0f, T));
            T = n >= 0.0f ? T : -T;
            EXPECT_EQ(working->Address(x, y)[0], gain * T + 0.5f) << x << "," << y;
        }
}

TEST(MonochromeGrain, ToneAmountsSelectShadowsMidtonesAndHighlights)
{
    const PixelRect rect(0, 0, 16, 16);
    // Each row sets one tone to 100 and names the grey where it acts; the other two greys among 0,
    // 0.5 and 1 must come out bit-identical, so each tone's weight must be exactly zero at the
    // other two.
    const struct
    {
        double shadow, midtone, highlight;
        float changedGrey; // grain shows here
        float keptGreys[2];
    } cases[] = {
        {100.0, 0.0, 0.0, 0.0f, {0.5f, 1.0f}},
        {0.0, 100.0, 0.0, 0.5f, {0.0f, 1.0f}},
        {0.0, 0.0, 100.0, 1.0f, {0.0f, 0.5f}},
    };
    for (const auto& c : cases) {
        for (const float kept : c.keptGreys) {
            GrainRun run(100.0, c.shadow, c.midtone, c.highlight);
            auto working = Uniform(rect, kept);
            run.Run(*working);
            EXPECT_EQ(TileSamples(*working), std::vector<float>(256, kept)) << c.changedGrey << " kept " << kept;
        }
        GrainRun run(100.0, c.shadow, c.midtone, c.highlight);
        auto working = Uniform(rect, c.changedGrey);
        run.Run(*working);
        EXPECT_NE(TileSamples(*working), std::vector<float>(256, c.changedGrey)) << c.changedGrey;
    }
}

TEST(MonochromeGrain, ResultsStayInTheUnitRangeAndAlphaIsKept)
{
    GrainRun run(100.0, 100.0, 100.0, 100.0, 100);
    std::vector<float> samples;
    // Odd pixels get 1.5 and even pixels a ramp from −0.25 up to 0.99, each with alpha 0.25, so
    // inputs out of range on both sides are covered.
    for (int i = 0; i < 64; ++i)
        samples.insert(samples.end(), {i % 2 ? 1.5f : -0.25f + 0.02f * i, 0.25f});
    auto working = MakeTile<float>(GreyAlpha, PixelRect(0, 0, 8, 8), samples);
    run.Run(*working);
    const std::vector<float> result = TileSamples(*working);
    // Steps two samples at a time: result[i] is a pixel's grey and result[i + 1] is its alpha.
    for (size_t i = 0; i < result.size(); i += 2) {
        EXPECT_GE(result[i], 0.0f);
        EXPECT_LE(result[i], 1.0f);
        if (samples[i] == 1.5f) {
            EXPECT_EQ(result[i], 1.0f); // no grain above 1.5, but clamped
        }
        EXPECT_EQ(result[i + 1], 0.25f);
    }
}

TEST(MonochromeGrain, SameGrainInEveryTileLayoutAndNewGrainPerImage)
{
    std::vector<float> ramp;
    // Greys i % 37 / 36 cycle through 0 to 1 in 37 steps, so the 20×12 image spans shadows to
    // highlights and rows don't repeat at the 20-pixel width.
    for (int i = 0; i < 20 * 12; ++i)
        ramp.push_back(static_cast<float>(i % 37) / 36.0f);
    GrainRun whole(60.0, 40.0, 50.0, 30.0, 70);
    auto image = MakeTile<float>(Grey, PixelRect(0, 0, 20, 12), ramp);
    whole.Run(*image);

    // The three pieces tile the 20×12 image without overlap; each must reproduce the whole run's
    // values, so grain must not depend on where a tile starts or how large it is.
    for (const PixelRect piece : {PixelRect(0, 0, 7, 12), PixelRect(7, 0, 20, 5), PixelRect(7, 5, 20, 12)}) {
        GrainRun run(60.0, 40.0, 50.0, 30.0, 70);
        auto part = std::make_unique<Image<float>>(Grey, piece);
        for (int y = piece.top; y < piece.bottom; ++y)
            for (int x = piece.left; x < piece.right; ++x)
                part->Address(x, y)[0] = ramp[static_cast<size_t>(y * 20 + x)];
        run.Run(*part);
        for (int y = piece.top; y < piece.bottom; ++y)
            for (int x = piece.left; x < piece.right; ++x)
                EXPECT_EQ(part->Address(x, y)[0], image->Address(x, y)[0]) << x << "," << y;
    }

    // Kept areas of the whole image: grain inside as in the whole run, the rest untouched.
    for (const PixelRect kept : {PixelRect(2, 3, 15, 9), PixelRect(-5, -5, 4, 30), PixelRect(30, 0, 40, 12)}) {
        // The kept rects are one inside the image, one overhanging the left and bottom edges, and
        // one wholly right of the 20-pixel width, which must leave every pixel untouched.
        GrainRun run(60.0, 40.0, 50.0, 30.0, 70);
        auto part = MakeTile<float>(Grey, PixelRect(0, 0, 20, 12), ramp);
        run.RunKeeping(*part, kept);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom;
                EXPECT_EQ(part->Address(x, y)[0],
                          inside ? image->Address(x, y)[0] : ramp[static_cast<size_t>(y * 20 + x)])
                    << x << "," << y;
            }
        EXPECT_EQ(run.sink.values.size(), 12u); // progress by every row of the working image
    }

    // Image index 4 with seed 7 gives seed 11, which must give grain that differs from the run
    // with index 3.
    GrainRun next(60.0, 40.0, 50.0, 30.0, 70);
    auto nextImage = MakeTile<float>(Grey, PixelRect(0, 0, 20, 12), ramp);
    next.Run(*nextImage, 7, 4);
    EXPECT_NE(TileSamples(*nextImage), TileSamples(*image));
}

TEST(MonochromeGrain, SeedSumWrapsAround)
{
    // 999 + INT_MAX = 2147484646 wraps to −2147482650 = INT_MIN + 998, so the sum must wrap as
    // 32-bit two's complement; the direct run reaches the same seed with index 0.
    GrainRun wrapped(100.0, 0.0, 100.0, 0.0);
    auto a = Uniform(PixelRect(0, 0, 6, 6), 0.5f);
    wrapped.Run(*a, 999, INT_MAX);
    GrainRun direct(100.0, 0.0, 100.0, 0.0);
    auto b = Uniform(PixelRect(0, 0, 6, 6), 0.5f);
    direct.Run(*b, INT_MIN + 998, 0);
    EXPECT_EQ(TileSamples(*a), TileSamples(*b));
}

TEST(MonochromeGrain, ProgressPerRowAndAbortAtARowStart)
{
    GrainRun run(100.0, 0.0, 100.0, 0.0);
    auto working = Uniform(PixelRect(0, 0, 3, 4), 0.5f);
    run.Run(*working);
    // On a tile of four rows there is one progress value per row: rows done over total rows, from
    // 1/4 to 4/4.
    EXPECT_EQ(run.sink.values, (std::vector<double> {0.25, 0.5, 0.75, 1.0}));

    GrainRun aborting(100.0, 0.0, 100.0, 0.0);
    // With the counting tester at 2, the abort comes at the start of row 2, after rows 0 and 1 are
    // written; those six samples must match the uninterrupted run.
    aborting.abortTester = CountingAbortTester(2);
    auto partial = Uniform(PixelRect(0, 0, 3, 4), 0.5f);
    EXPECT_THROW(aborting.Run(*partial), RenderAbortException);
    std::vector<float> expected = TileSamples(*working);
    std::fill(expected.begin() + 6, expected.end(), 0.5f); // rows 2 and 3 untouched
    EXPECT_EQ(TileSamples(*partial), expected);
}

} // namespace
