/*
 * Tests the vignette step. It darkens or lightens a float tile by a falloff around an outline
 * fitted to the selection, and two noise fields can displace that outline. Configure puts amount,
 * size, squareness, feather, distortion and seed on the fixture, and sets the selection and filter
 * bounds at image and render scale; ApplyVignette works from those. Reference helpers recompute
 * the falloff, in double precision or bit for bit in single precision. The distortion tests
 * rebuild the same pair of NoiseField objects to know each pixel's offset. The last tests call
 * RenderVignetteMask directly with VignetteParameters, to check NaN handling and that looked-up
 * and computed gamma encodings agree.
 */
#include "engine/steps/Vignette.h"
#include "core/render/RenderAbortException.h"
#include "engine/noise/NoiseField.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/GammaEncoder.h"
#include "engine/steps/VignetteDarkening.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);

// Cases written with four values get no distortion, because distortionAmount defaults to 0.
struct Settings
{
    double amount;
    int size;
    int squareness;
    int feather;
    int distortionAmount = 0;
    int distortionSize = 8;
    int seed = 0;
};

// Selection and filter bounds get the same rectangle at both scales. The distortion test passes a
// rendered rectangle half the size, with scale 2.
void Configure(StepFixture<>& f, const Settings& s, const PixelRect& imageSelection, const PixelRect& rendered,
               double scale)
{
    f.Set(KeyVXva, s.amount);
    f.Set(KeyVXvs, s.size);
    f.Set(KeyVXrn, s.squareness);
    f.Set(KeyVXvf, s.feather);
    f.Set(KeyVXda, s.distortionAmount);
    f.Set(KeyVXds, s.distortionSize);
    f.Set(KeyRndS, s.seed);
    f.context.selectionBounds = imageSelection;
    f.context.filterBounds = imageSelection;
    f.context.selectionBoundsAtRenderScale = rendered;
    f.context.filterBoundsAtRenderScale = rendered;
    f.context.scale = scale;
}

// Repeats one pixel over the whole rectangle, so the pixel must hold one value per sample of the
// layout.
std::shared_ptr<Image<float>> FilledImage(const PixelLayout& layout, const PixelRect& rect,
                                          const std::vector<float>& pixel)
{
    std::vector<float> samples;
    for (int i = 0; i < rect.Width() * rect.Height(); ++i)
        samples.insert(samples.end(), pixel.begin(), pixel.end());
    return MakeTile<float>(layout, rect, samples);
}

TEST(Vignette, ZeroAmountLeavesTheImageAlone)
{
    const PixelRect rect(0, 0, 4, 3);
    // Amounts within 1e-6 of zero, and NaN, mean no vignette. The tile stays as it was,
    // out-of-range samples included, and no row is reported or polled.
    for (double amount : {0.0, 1e-6, -1e-6, std::nan("")}) {
        StepFixture<> f;
        Configure(f, {amount, -5, 35, 20, 50}, rect, rect, 1.0);
        auto image = FilledImage(Rgb, rect, {1.5f, -0.5f, 0.5f});
        const std::vector<float> before = TileSamples(*image);
        ApplyVignette(f.context, &f.sink, *image);
        EXPECT_EQ(TileSamples(*image), before) << amount;
        EXPECT_TRUE(f.sink.values.empty());
        EXPECT_EQ(f.abortTester.tests, 0);
    }
}

TEST(Vignette, OutlineWithoutDistortion)
{
    struct Expected
    {
        int x, y;
        std::vector<float> samples;
    };
    struct Case
    {
        const char* name;
        Settings settings;
        PixelRect rect;
        std::vector<float> pixel;
        std::vector<Expected> expected;
    };
    // Darkening case: (30, 21) and (30, 49) lie 14 rows either side of the centre row 35 and
    // match. (10, 20) and (47, 47) lie beyond the band and share its darkest value.
    const Case cases[] = {
        // Darkening through gamma 2.2: above 1 becomes 1 even inside the outline; below 0 counts as 0.
        {"darken, neutral shape",
         {50, -5, 35, 20},
         PixelRect(10, 20, 50, 50),
         {0.6f, -0.2f, 1.2f},
         {{30, 35, {0.6f, 0.0f, 1.0f}},
          {45, 35, {0.6f, 0.0f, 1.0f}},
          {48, 35, {0.486078471f, 0.0f, 1.0f}},
          {49, 35, {0.368726999f, 0.0f, 0.850446939f}},
          {30, 21, {0.583827734f, 0.0f, 1.0f}},
          {30, 49, {0.583827734f, 0.0f, 1.0f}},
          {10, 20, {0.29616034f, 0.0f, 0.733815551f}},
          {47, 47, {0.29616034f, 0.0f, 0.733815551f}},
          {44, 45, {0.418817669f, 0.0f, 0.928596914f}}}},
        // Squareness -100: exponent 8, a rectangle with rounded corners; (26, 4) stays clear.
        {"lighten, squared corners",
         {-60, -40, -100, 0},
         PixelRect(0, 0, 30, 20),
         {0.2f, 0.5f, 0.0f},
         {{15, 10, {0.2f, 0.5f, 0.0f}},
          {27, 10, {0.439999938f, 0.649999976f, 0.299999952f}},
          {28, 10, {0.679999948f, 0.799999952f, 0.599999964f}},
          {15, 0, {0.679999948f, 0.799999952f, 0.599999964f}},
          {0, 0, {0.679999948f, 0.799999952f, 0.599999964f}},
          {3, 1, {0.679999948f, 0.799999952f, 0.599999964f}},
          {25, 3, {0.2f, 0.5f, 0.0f}},
          {4, 16, {0.2f, 0.5f, 0.0f}},
          {26, 4, {0.2f, 0.5f, 0.0f}}}},
        // Squareness 100 on a 2:1 selection: a circle of 2/3 of the half width; amount 100 blackens.
        {"darken fully, circle",
         {100, -5, 100, 60},
         PixelRect(-12, 0, 12, 12),
         {0.9f, 0.4f, 0.7f},
         {{0, 6, {0.9f, 0.4f, 0.7f}},
          {-5, 6, {0.9f, 0.4f, 0.7f}},
          {4, 9, {0.9f, 0.4f, 0.7f}},
          {7, 6, {0.510835707f, 0.166760415f, 0.366920531f}},
          {0, 0, {0.884639621f, 0.390150994f, 0.686614931f}},
          {6, 6, {0.884639621f, 0.390150994f, 0.686614931f}},
          {11, 6, {0.0f, 0.0f, 0.0f}},
          {-12, 0, {0.0f, 0.0f, 0.0f}},
          {11, 11, {0.0f, 0.0f, 0.0f}}}},
    };
    for (const Case& c : cases) {
        StepFixture<> f;
        Configure(f, c.settings, c.rect, c.rect, 1.0);
        std::vector<float> pixel = c.pixel;
        // An alpha of 0.25 is added to every pixel, and the loop below checks that no pixel's
        // alpha changes.
        pixel.push_back(0.25f);
        auto image = FilledImage(Rgba, c.rect, pixel);
        ApplyVignette(f.context, &f.sink, *image);
        for (const Expected& e : c.expected) {
            const float* p = image->Address(e.x, e.y);
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(p[k], e.samples[k]) << c.name << " at " << e.x << "," << e.y << " sample " << k;
        }
        for (int y = c.rect.top; y < c.rect.bottom; ++y)
            for (int x = c.rect.left; x < c.rect.right; ++x)
                ASSERT_EQ(image->Address(x, y)[3], 0.25f) << c.name;
        // One report at the start of every row: (y - top) / height.
        ASSERT_EQ(f.sink.values.size(), size_t(c.rect.Height())) << c.name;
        EXPECT_EQ(f.sink.values.front(), 0.0);
        // Heights 30, 20 and 12 end at 29/30, 19/20 and 11/12: progress is reported as a row
        // starts, so it never reaches 1.
        EXPECT_DOUBLE_EQ(f.sink.values.back(), double(c.rect.Height() - 1) / c.rect.Height());
    }
}

// The falloff of a round outline (squareness 0) at a point displaced by the two noise fields,
// worked out in double precision.
double ExpectedFalloff(const PixelRect& r, double m, double feather, double dx, double dy)
{
    // g is half the width of the band in distance units; feather 0.4 gives g = 0.412, a band from
    // d = 0.588 to 1.412.
    const double g = (std::max(feather, 1e-7) * 0.98 + 0.02);
    // u and v divide the offset by m times the half width and half height, so with m = 1, d = 1 is
    // the ellipse touching the midpoints of the rectangle's sides.
    const double u = dx / (m * (r.right - r.left) * 0.5);
    const double v = dy / (m * (r.bottom - r.top) * 0.5);
    const double d = std::sqrt(u * u + v * v);
    if (d < 1.0 - g)
        return 0.0;
    if (d > 1.0 + g)
        return 1.0;
    // t runs from 0 to 1 across the band, and t² (3 - 2t) is a smoothstep, 0.5 at d = 1.
    const double t = (d - 1.0 + g) / (2.0 * g);
    return t * t * (3.0 - 2.0 * t);
}

TEST(Vignette, DistortionFollowsTheSelectionInImagePixels)
{
    // Selection 40 x 30 image pixels, distortion size 20: cell (40 + 30) x (0.2 x 0.49 + 0.01) = 7.56
    // image pixels; amount 50: limit 0.15 x 7.56 = 1.134 image pixels. In a preview at scale 2 both
    // shrink to rendered pixels.
    struct Case
    {
        double scale;
        PixelRect rendered;
        int seed;
    };
    const Case cases[] = {
        {1.0, PixelRect(0, 0, 40, 30), 7},
        {2.0, PixelRect(0, 0, 20, 15), 7},
        {1.0, PixelRect(0, 0, 40, 30), INT_MAX}, // the second field's seed wraps around
    };
    const PixelRect selection(0, 0, 40, 30);
    for (const Case& c : cases) {
        StepFixture<> f;
        // Lighten fully: a black sample becomes the falloff itself.
        Configure(f, {-100, 0, 0, 100, 50, 20, c.seed}, selection, c.rendered, c.scale);
        auto image = FilledImage(Rgb, c.rendered, {0.0f, 0.0f, 0.0f});
        ApplyVignette(f.context, nullptr, *image);

        NoiseField fieldX;
        NoiseField fieldY;
        const float limit = 1.134f / float(c.scale);
        // The fields are sized in image pixels, 40 x 30, whatever the render scale, while the
        // limit is divided by the scale.
        fieldX.Initialize(40, 30, 256, false, c.seed, limit, 7.56f, float(c.scale), true);
        // Spelling out INT_MIN keeps the test's own seed + 1 from overflowing at INT_MAX.
        fieldY.Initialize(40, 30, 256, false, c.seed == INT_MAX ? INT_MIN : c.seed + 1, limit, 7.56f, float(c.scale),
                          true);
        // The division is done on integers: 15 rendered rows give cy = 7, not 7.5.
        const double cx = c.rendered.right / 2;
        const double cy = c.rendered.bottom / 2;
        bool displaced = false;
        for (int y = c.rendered.top; y < c.rendered.bottom; ++y) {
            for (int x = c.rendered.left; x < c.rendered.right; ++x) {
                const double ox = fieldX.Sample(PixelPoint {x, y});
                const double oy = fieldY.Sample(PixelPoint {x, y});
                const double expected = ExpectedFalloff(c.rendered, 1.0, 0.4, x + ox - cx, y + oy - cy);
                // A tolerance rather than equality, because this reference works in double
                // precision.
                ASSERT_NEAR(image->Address(x, y)[0], expected, 2e-5) << c.scale << " at " << x << "," << y;
                // At least one pixel must differ from its undisplaced falloff, so fields that move
                // nothing would fail.
                displaced = displaced || expected != ExpectedFalloff(c.rendered, 1.0, 0.4, x - cx, y - cy);
            }
        }
        EXPECT_TRUE(displaced);
    }
}

// The lightened black sample of the outline at offset (dx, dy) from the centre of a square
// selection without distortion, in single precision as the vignette computes it: three powers
// for the distance, the smooth falloff across the band and amount -100.
float FullyLightenedBlack(float dx, float dy, float k, float exponent, float softness)
{
    const float u = std::fabs(dx * k);
    const float v = std::fabs(dy * k);
    const float d = std::pow(std::pow(u, exponent) + std::pow(v, exponent), 1.0f / exponent);
    float f = 1.0f;
    if (d < 1.0f - softness) {
        f = 0.0f;
    } else if (!(d > 1.0f + softness)) {
        const float t = ((d - 1.0f) + softness) / (softness + softness);
        f = std::clamp(t * t * (3.0f - t - t), 0.0f, 1.0f);
    }
    // multiplier comes to 1 - f and the return value to f, but each step is a separate float
    // operation in a fixed order, so the rounding agrees bit for bit.
    const float multiplier = ((1.0f - f) - 1.0f) * 1.0f + 1.0f;
    return (0.0f - 1.0f) * multiplier + 1.0f;
}

TEST(Vignette, EveryPixelOfTheBandAndAroundItIsExact)
{
    // A square selection (no stretch) with the clear centre, the band and the corners beyond it,
    // for the round outline and for squared corners (exponents 2, 4.22 and 8), each pixel to the bit.
    constexpr int Side = 301;
    const PixelRect selection(0, 0, Side, Side);
    // With size -5, d = 1 lies 0.975 half sides from the centre: 0.975 x 150.5 = 146.7 pixels.
    const float k = (1.0f / (-5.0f * 0.005f + 1.0f)) / (float(Side) * 0.5f);
    for (int feather : {0, 20, 100}) {
        // Feather 0, 20 and 100 map to 0.004, 0.0832 and 0.4, giving softness 0.02392, 0.1015 and
        // 0.412.
        const float f = static_cast<float>((feather * 0.01 - 1.0) * 0.99) * 0.4f + 0.4f;
        const float softness = f * 0.98f + 0.02f;
        for (int squareness : {0, -37, -100}) {
            const float exponent = 2.0f + 6.0f * std::fabs(float(squareness) * 0.01f);
            StepFixture<> fixture;
            Configure(fixture, {-100, -5, squareness, feather}, selection, selection, 1.0);
            auto image = FilledImage(Rgb, selection, {0.0f, 0.0f, 0.0f});
            ApplyVignette(fixture.context, nullptr, *image);
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x) {
                    const float expected =
                        FullyLightenedBlack(float(x - Side / 2), float(y - Side / 2), k, exponent, softness);
                    ASSERT_EQ(image->Address(x, y)[0], expected)
                        << "feather " << feather << ", squareness " << squareness << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(Vignette, EveryPixelOfADistortedBandIsExact)
{
    // Offsets of up to about 19.5 pixels (cell 602 x (0.2 x 0.49 + 0.01) = 65.016, limit 0.3 x cell)
    // move the band, so that runs of pixels near it are displaced while the clear centre and the
    // corners take 0 and 1 whatever the offsets; a negative amount gives the same limit with the
    // opposite sign. Round outline and squared corners, each pixel to the bit.
    constexpr int Side = 301;
    const PixelRect selection(0, 0, Side, Side);
    const float k = (1.0f / (-5.0f * 0.005f + 1.0f)) / (float(Side) * 0.5f);
    const float f = static_cast<float>((20 * 0.01 - 1.0) * 0.99) * 0.4f + 0.4f;
    const float softness = f * 0.98f + 0.02f;
    const float cell = float(Side + Side) * ((20.0f * 0.01f) * 0.49f + 0.01f);
    for (int distortion : {100, -100}) {
        for (int squareness : {0, -37}) {
            const float exponent = 2.0f + 6.0f * std::fabs(float(squareness) * 0.01f);
            StepFixture<> fixture;
            Configure(fixture, {-100, -5, squareness, 20, distortion, 20, 5}, selection, selection, 1.0);
            auto image = FilledImage(Rgb, selection, {0.0f, 0.0f, 0.0f});
            ApplyVignette(fixture.context, nullptr, *image);

            // Amount 100 gives 0.3 x 65.016 = 19.5 pixels; -100 gives the same limit with a
            // negative sign.
            const float limit = ((float(distortion) * 0.003f) * cell) / 1.0f;
            NoiseField fieldX;
            NoiseField fieldY;
            fieldX.Initialize(Side, Side, 256, false, 5, limit, cell, 1.0f, true);
            // Seeds 5 and 6: the second field takes the seed plus one, as in the previous test.
            fieldY.Initialize(Side, Side, 256, false, 6, limit, cell, 1.0f, true);
            int displaced = 0;
            for (int y = 0; y < Side; ++y) {
                for (int x = 0; x < Side; ++x) {
                    const float dx = (float(x) + fieldX.Sample(PixelPoint {x, y})) - float(Side / 2);
                    const float dy = (float(y) + fieldY.Sample(PixelPoint {x, y})) - float(Side / 2);
                    const float expected = FullyLightenedBlack(dx, dy, k, exponent, softness);
                    ASSERT_EQ(image->Address(x, y)[0], expected)
                        << distortion << ", squareness " << squareness << " at " << x << "," << y;
                    displaced += expected !=
                                 FullyLightenedBlack(float(x - Side / 2), float(y - Side / 2), k, exponent, softness);
                }
            }
            // More than 1000 changed pixels shows that the distortion really moved the band.
            EXPECT_GT(displaced, 1000);
        }
    }
}

TEST(Vignette, TilesOfOneSelectionAgree)
{
    // With and without distortion: tiles on either side of the centre and across it.
    const PixelRect selection(0, 0, 24, 16);
    // The first settings distort the outline (amount 80, size 40, seed 3); the second have no
    // distortion.
    for (const Settings& settings : {Settings {70, 10, 20, 30, 80, 40, 3}, Settings {-70, -60, 20, 30}}) {
        StepFixture<> whole;
        Configure(whole, settings, selection, selection, 1.0);
        auto full = FilledImage(Rgb, selection, {0.8f, 0.5f, 0.3f});
        ApplyVignette(whole.context, nullptr, *full);

        for (const PixelRect& tile :
             {PixelRect(0, 0, 9, 7), PixelRect(9, 0, 24, 7), PixelRect(0, 7, 24, 16), PixelRect(14, 3, 21, 16)}) {
            StepFixture<> f;
            // Each tile gets the full selection as its bounds; only the tile rectangle says where
            // it sits.
            Configure(f, settings, selection, selection, 1.0);
            auto tileImage = FilledImage(Rgb, tile, {0.8f, 0.5f, 0.3f});
            ApplyVignette(f.context, nullptr, *tileImage);
            for (int y = tile.top; y < tile.bottom; ++y)
                for (int x = tile.left; x < tile.right; ++x)
                    for (int k = 0; k < 3; ++k)
                        ASSERT_EQ(tileImage->Address(x, y)[k], full->Address(x, y)[k])
                            << settings.amount << " at " << x << "," << y;
        }
    }
}

TEST(Vignette, NanSampleKeepsItsNanUnderANanMultiplier)
{
    // Amount -infinity: inside the outline the multiplier is 0 x infinity, a NaN of its own; a
    // NaN sample stays the same NaN, in the four-pixel runs of a row and in the pixels after them.
    const float nan = std::bit_cast<float>(0x7fc01234u);
    // Seven pixels per row are one run of four plus three pixels after it, tried with three
    // samples per pixel and with one.
    for (const PixelLayout& layout : {Rgb, PixelLayout::Make(4, 1, false)}) {
        const PixelRect rect(0, 0, 7, 3);
        std::vector<float> samples(size_t(rect.Width() * rect.Height() * layout.samplesPerPixel), nan);
        auto image = MakeTile<float>(layout, rect, samples);
        NoiseField still;
        // One field serves both axes.
        still.Initialize(7, 3, 256, false, 1, 0.0f, 4.0f, 1.0f, true);
        VignetteParameters parameters;
        parameters.centreX = 3;
        parameters.centreY = 1;
        // Scales of 0.01 keep every pixel within distance 0.03 of the centre (3, 1), well inside
        // the outline.
        parameters.scaleX = 0.01f;
        parameters.scaleY = 0.01f;
        parameters.amount = -INFINITY;
        StepFixture<> f;
        RenderVignetteMask(*image, rect, still, still, parameters, nullptr, f.abortTester,
                           VignetteDarkening(GammaEncoder({}), parameters.amount));
        for (const float sample : TileSamples(*image))
            ASSERT_EQ(std::bit_cast<std::uint32_t>(sample), 0x7fc01234u) << layout.channels;
    }
}

TEST(Vignette, LookedUpEncodingsEqualComputedOnes)
{
    // Every 16-bit and 8-bit tile value, plus values no tile conversion gives, darkened with
    // and without the list of tile values: the same bits.
    std::vector<float> values;
    for (int v = 0; v <= 32768; ++v)
        values.push_back(static_cast<float>(v) * 3.0517578e-05f);
    for (int v = 0; v <= 255; ++v)
        values.push_back(static_cast<float>(v) / 255.0f);
    // 0.50000006 and 1.0000001 each lie one float step above a tile value.
    for (float v : {0.3f, 0.50000006f, 1.0000001f, 1.5f, -0.2f, -0.0f, 1e-30f, std::nanf("")})
        values.push_back(v);
    // With three samples per row, 32769 + 256 + 8 = 33033 values fill 11011 rows exactly. The
    // resize pads with 0.7 only when the count does not divide by 3.
    const PixelRect rect(0, 0, 3, static_cast<int>((values.size() + 2) / 3));
    values.resize(static_cast<size_t>(rect.Width() * rect.Height()), 0.7f);
    const PixelLayout grey = PixelLayout::Make(4, 1, false);

    NoiseField still;
    still.Initialize(3, rect.bottom, 256, false, 1, 0.0f, 4.0f, 1.0f, true);
    VignetteParameters parameters;
    parameters.centreX = 1;
    parameters.centreY = rect.bottom / 2;
    parameters.scaleX = 0.5f;
    // scaleY 2 / height and the centre row height / 2 spread the rows from distance 0 at the
    // middle to about 1 at the top and bottom.
    parameters.scaleY = 2.0f / static_cast<float>(rect.bottom);
    parameters.feather = 0.4f;
    parameters.amount = 0.8f;
    // The first 32769 values form the 16-bit list and the next 256 the 8-bit list given to the
    // lookup encoder.
    std::vector<float> tileValues16(values.begin(), values.begin() + 32769);
    std::vector<float> tileValues8(values.begin() + 32769, values.begin() + 32769 + 256);
    StepFixture<> f;

    auto computed = MakeTile<float>(grey, rect, values);
    // Built with no list, this encoder computes every value; lookUp below gets one of the two
    // lists.
    const GammaEncoder computeAll({});
    RenderVignetteMask(*computed, rect, still, still, parameters, nullptr, f.abortTester,
                       VignetteDarkening(computeAll, parameters.amount));
    for (const auto* tileValues : {&tileValues16, &tileValues8}) {
        auto looked = MakeTile<float>(grey, rect, values);
        const GammaEncoder lookUp(*tileValues);
        RenderVignetteMask(*looked, rect, still, still, parameters, nullptr, f.abortTester,
                           VignetteDarkening(lookUp, parameters.amount));
        const std::vector<float> a = TileSamples(*computed);
        const std::vector<float> b = TileSamples(*looked);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(a[i]), std::bit_cast<std::uint32_t>(b[i])) << i;
    }
}

TEST(Vignette, AbortStopsAtTheStartOfARow)
{
    const PixelRect rect(0, 0, 2, 3);
    StepFixture<> f;
    Configure(f, {-100, -100, 0, 0}, rect, rect, 1.0); // every pixel outside the outline: white
    // The first poll passes and the second throws, so only the first row turns white.
    f.abortTester = CountingAbortTester(1);
    auto image = FilledImage(PixelLayout::Make(4, 1, false), rect, {0.5f});
    EXPECT_THROW(ApplyVignette(f.context, &f.sink, *image), RenderAbortException);
    EXPECT_EQ(TileSamples(*image), (std::vector<float> {1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f}));
}

} // namespace
