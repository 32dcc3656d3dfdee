/*
 * Tests for the colour grain step on a 6 x 4 float RGBA tile placed at (100, 50) inside a 4000 x
 * 3000 host image. The fixture class fills a parameter map with fixed grain settings and points a
 * render context at it and at an abort tester. Run and RunKeeping set the context's image bounds
 * and image index, then call ApplyColorGrain with a fixed seed and a recording sink that collects
 * progress values. The tests compare colour samples with stored values and alpha with the
 * fixture's. They check that zero or unusable settings change nothing and report no progress, that
 * the grain follows the seed, image index, film format and tiling, and that an abort throws.
 */
#include "engine/steps/ColorGrain.h"

#include "core/parameters/ParameterMap.h"
#include "core/render/RenderAbortException.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/core/RecordingSink.h"
#include "tests/engine/FloatImageSamples.h"
#include "tests/engine/TestAbortTester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The tile lies away from the host origin; the split at x = 103 in the tiling test and the kept
// rectangles below are given in these host coordinates.
const PixelRect Tile(100, 50, 106, 54); // 6 x 4
const PixelRect HostImage(0, 0, 4000, 3000);
// Every run passes this seed, so any change in grain between two runs comes from the image index
// or the settings.
constexpr int Seed = 417;
constexpr int ImageIndex = 2;

// Colour sample k of the pixel i, j from the tile's corner: ((7i + 13j + 5k) mod 11) / 10, with a
// mid grey at (1, 1), black at (3, 2) and white at (4, 0).
std::unique_ptr<Image<float>> Fixture(const PixelRect& bounds = Tile)
{
    // Four samples per pixel, the fourth being alpha; bounds may be larger than Tile, but i and j
    // are still counted from Tile's corner, so a margin keeps the tile's own samples unchanged.
    auto image = std::make_unique<Image<float>>(PixelLayout::Make(0, 3, true), bounds);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            const int i = x - Tile.left, j = y - Tile.top;
            float* p = image->Address(x, y);
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<float>((i * 7 + j * 13 + k * 5) % 11 / 10.0);
            // Equal colour samples make these three pixels neutral (mid grey, black and white);
            // per the tiling test, grey pixels draw a hue, so their positions matter to the order
            // of draws.
            if ((i == 1 && j == 1) || (i == 3 && j == 2) || (i == 4 && j == 0))
                p[0] = p[1] = p[2] = i == 1 ? 0.5f : i == 3 ? 0.0f : 1.0f;
            // Alpha steps 0, 0.25, 0.5, 0.75 across the columns, so a step that touched alpha
            // would show up against the fixture.
            p[3] = 0.25f * (i % 4);
        }
    }
    return image;
}

// Colour samples against expected, alpha against the fixture's.
void ExpectColours(const Image<float>& image, const std::vector<float>& expected)
{
    // A freshly built fixture gives the untouched alpha to compare with.
    const std::vector<float> actual = TileSamples(image);
    const std::vector<float> original = TileSamples(*Fixture());
    // Expected holds three colour samples per pixel, against four stored, so 24 pixels need 72
    // values.
    ASSERT_EQ(actual.size() / 4 * 3, expected.size());
    // Sample i maps to expected[i / 4 * 3 + i % 4]; for example i = 9 (pixel 2, sample 1) maps to
    // 6 + 1 = 7.
    for (size_t i = 0; i < actual.size(); ++i) {
        if (i % 4 == 3)
            EXPECT_EQ(actual[i], original[i]) << "alpha " << i / 4;
        else
            EXPECT_NEAR(actual[i], expected[i / 4 * 3 + i % 4], 2e-7f) << "sample " << i;
    }
}

class ColorGrainTest : public ::testing::Test
{
protected:
    // These settings are the baseline each test changes: automatic size on format ValuefiF1 with
    // KeyCGsr 1, which on the 3000-pixel short side gives a grain of 2.5 pixels.
    ColorGrainTest()
    {
        context.parameters = &parameters;
        context.abortTester = &never;
        parameters[KeyCGst] = 80;
        parameters[KeyCGsh] = 30;
        parameters[KeyCGmi] = 60;
        parameters[KeyCGhi] = 40;
        parameters[KeyCGgo] = 70;
        parameters[KeyCGgc] = 50;
        parameters[KeyCGau] = true;
        parameters[KeyCGff] = ValuefiF1;
        parameters[KeyCGsr] = 1.0;
    }

    // Keeps the whole image, so every pixel of the working image may change.
    void Run(Image<float>& image, int imageIndex = ImageIndex, const PixelRect& host = HostImage)
    {
        RunKeeping(image, image.Bounds(), imageIndex, host);
    }

    // Only the kept rectangle may change; the context's image bounds feed the automatic grain size
    // and the index changes the grain.
    void RunKeeping(Image<float>& image, const PixelRect& kept, int imageIndex = ImageIndex,
                    const PixelRect& host = HostImage)
    {
        context.imageBounds = host;
        context.imageIndex = imageIndex;
        ApplyColorGrain(context, &sink, image, Seed, kept);
    }

    // The grain of the current settings on the fixture.
    std::vector<float> Grain()
    {
        auto image = Fixture();
        Run(*image);
        return TileSamples(*image);
    }

    ParameterMap parameters;
    TestAbortTester never;
    RenderContext<unsigned char> context;
    // Collects each progress value the step reports, in order.
    RecordingSink sink;
};

TEST_F(ColorGrainTest, FinalRenderOf135FilmOnA3000PixelShortSide)
{
    auto image = Fixture(); // grain size 2.5 pixels

    Run(*image);

    ExpectColours(*image, {0.0556812286f, 0.458673477f,  1.0f,         0.774118066f,  0.127179131f,  0.628755212f,
                           0.33315751f,   0.857177854f,  0.2436845f,   1.0f,          0.475944042f,  0.915418446f,
                           1.0f,          1.0f,          1.0f,         0.183308497f,  0.706849575f,  0.129645333f,
                           0.128228679f,  0.71596694f,   0.169879392f, 0.555214286f,  0.555214286f,  0.555214286f,
                           0.526828289f,  1.0f,          0.386504054f, 0.180362657f,  0.673594534f,  0.0f,
                           0.853120267f,  0.20609583f,   0.782339275f, 0.376557112f,  0.899558842f,  0.242868647f,
                           0.355457008f,  0.922165215f,  0.342713296f, 0.0f,          0.489374489f,  0.998179972f,
                           0.728264272f,  0.0835793689f, 0.631412983f, 0.0366627127f, 0.0360867493f, 0.0362537056f,
                           0.99934417f,   0.363027692f,  0.877786756f, 0.568101823f,  0.0f,          0.459509313f,
                           0.586557508f,  0.0493029915f, 0.468232751f, 0.211633042f,  0.720846534f,  0.134856209f,
                           0.934405982f,  0.300837547f,  0.835420251f, 0.490809798f,  1.0f,          0.373175263f,
                           0.0625802577f, 0.549219131f,  0.0f,         0.749349654f,  0.177263603f,  0.575515211f});
    // One progress value per tile row, row r giving r / 4, and none after the last row.
    const std::vector<double> rows = {0.0, 0.25, 0.5, 0.75};
    EXPECT_EQ(sink.values, rows);
}

TEST_F(ColorGrainTest, PreviewAtScaleFourShrinksTheCellAndTheAmounts)
{
    // At scale 4 the grain of 2.5 pixels becomes 2.5 / 4 = 0.625 rendered pixels.
    context.scale = 4.0; // grain 0.625 rendered pixels: cell 1, amounts times 0.625
    auto image = Fixture();

    Run(*image);

    ExpectColours(*image, {0.0342941284f, 0.438523471f, 1.0f,          0.680321276f,  0.0836232528f, 0.487777352f,
                           0.39475736f,   0.83977896f,  0.208066136f,  0.990940332f,  0.401541382f,  0.861366868f,
                           0.996713102f,  0.996713102f, 0.996713102f,  0.136197925f,  0.735836804f,  0.0987609476f,
                           0.281753838f,  0.715053439f, 0.0906611905f, 0.480531693f,  0.480583191f,  0.481606603f,
                           0.585338473f,  0.995046496f, 0.421433032f,  0.0440767296f, 0.61523658f,   0.0f,
                           0.794799864f,  0.177828938f, 0.690616131f,  0.354940057f,  0.893415689f,  0.324603558f,
                           0.40937224f,   0.924325347f, 0.323358536f,  0.0207185745f, 0.464499831f,  1.0f,
                           0.681493342f,  0.119066201f, 0.524211586f,  0.0102047445f, 0.0102047445f, 0.0102047445f,
                           0.983535647f,  0.416557312f, 0.902522802f,  0.611728847f,  0.0f,          0.560921669f,
                           0.630008936f,  0.0f,         0.479065299f,  0.19867374f,   0.721441269f,  0.0687258914f,
                           0.89919132f,   0.257331818f, 0.800689399f,  0.52882123f,   1.0f,          0.402121842f,
                           0.0999028906f, 0.590132236f, 0.0115681244f, 0.796150625f,  0.197915643f,  0.728829682f});
}

TEST_F(ColorGrainTest, PushWithSubPixelManualSizeAndNoColourVariationMovesOnlyBrightness)
{
    parameters[KeyCGau] = false;
    // With the automatic size off, this manual size applies.
    parameters[KeyCGsa] = 0.5; // times 1.4 for the push: 0.7, cell 1
    parameters[KeyBWpu] = 3;
    parameters[KeyCGgo] = 50;
    parameters[KeyCGgc] = 0;
    auto image = Fixture();

    Run(*image);

    ExpectColours(*image,
                  {0.0f,         0.5f,          1.0f,         0.665370405f,  0.0950529501f, 0.570317566f,  0.324715167f,
                   0.865906954f, 0.216476738f,  0.982100248f, 0.392840087f,  0.883890331f,  0.993298113f,  0.993298113f,
                   0.993298113f, 0.216941506f,  0.759294987f, 0.108470753f,  0.207709f,     0.726981223f,  0.1038545f,
                   0.468243152f, 0.468243152f,  0.468243152f, 0.49499619f,   0.98999238f,   0.395996928f,  0.104464851f,
                   0.626788795f, 0.0f,          0.789988995f, 0.197497249f,  0.691240489f,  0.3942267f,    0.887009919f,
                   0.295670003f, 0.419533342f,  0.943949819f, 0.314649969f,  0.0f,          0.5f,          1.0f,
                   0.667282045f, 0.0953260437f, 0.571956098f, 0.0218684077f, 0.0218684077f, 0.0218684077f, 0.968714535f,
                   0.387485802f, 0.871843159f,  0.620891154f, 0.0f,          0.517409384f,  0.650040984f,  0.0f,
                   0.5417009f,   0.210706204f,  0.737471461f, 0.105353102f,  0.898355365f,  0.299451828f,  0.798538208f,
                   0.5f,         1.0f,          0.399999976f, 0.0970501974f, 0.582300901f,  0.0f,          0.792542219f,
                   0.198135555f, 0.693474531f});
}

TEST_F(ColorGrainTest, NoStrengthOrNoToneAmountLeavesTheImageWithoutProgress)
{
    // Two passes over the same map: the first zeros KeyCGst; the sentinel -1 restores it and zeros
    // the three tone keys instead. The sink is not cleared between passes, so progress from either
    // would fail the second check.
    for (int clear : {KeyCGst, -1}) {
        if (clear == -1) {
            parameters[KeyCGst] = 80;
            parameters[KeyCGsh] = parameters[KeyCGmi] = parameters[KeyCGhi] = 0;
        } else {
            parameters[clear] = 0;
        }
        auto image = Fixture();

        Run(*image);

        EXPECT_EQ(TileSamples(*image), TileSamples(*Fixture()));
        EXPECT_TRUE(sink.values.empty());
    }
}

// A parameter map may hold values that no page offers (a setting file, a host's map). A grain size
// that is negative or not a number, and a strength that makes every tone amount infinite or NaN,
// give no grain, as in the monochrome grain: the step returns at once, without progress, rather
// than grain that grows with a negative size.
TEST_F(ColorGrainTest, UnusableGrainSizesAndStrengthsBeyondFloatLeaveTheImage)
{
    // Each case sets one key; the loop first restores a strength of 80 and a manual size of 2.0,
    // since the previous case's value stays in the map. 1e41 lies beyond the largest float, about
    // 3.4e38.
    const struct
    {
        const char* name;
        int key;
        double value;
    } cases[] = {
        {"a negative size", KeyCGsa, -2.0},
        {"a size that is not a number", KeyCGsa, std::nan("")},
        {"a strength beyond float", KeyCGst, 1e41},
        {"a negative strength beyond float", KeyCGst, -1e41},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        parameters[KeyCGst] = 80;
        parameters[KeyCGau] = false;
        parameters[KeyCGsa] = 2.0;
        parameters[c.key] = c.value;
        auto image = Fixture();

        Run(*image);

        EXPECT_EQ(TileSamples(*image), TileSamples(*Fixture()));
        EXPECT_TRUE(sink.values.empty());
    }
}

TEST_F(ColorGrainTest, SameSeedAndImageGiveTheSameGrainAnotherImageAnother)
{
    const std::vector<float> first = Grain();
    // Same settings, seed and index give exactly the same samples.
    EXPECT_EQ(Grain(), first);
    auto next = Fixture();
    // Only the image index differs from the first run.
    Run(*next, ImageIndex + 1);
    EXPECT_NE(TileSamples(*next), first);
}

TEST_F(ColorGrainTest, GrainSizeFollowsFilmFormatAndTheShorterSide)
{
    // Renders with a manual size, then turns the automatic size back on so the next case runs
    // automatic again.
    const auto manual = [this](double size) {
        parameters[KeyCGau] = false;
        parameters[KeyCGsa] = size;
        const std::vector<float> grain = Grain();
        parameters[KeyCGau] = true;
        return grain;
    };
    struct Case
    {
        int format;
        PixelRect host;
        double size;
    };
    // 3000 / 24 / 125 * 2.5 = 2.5; 120 film: 1.07, raised to 1.5; 4x5: 1500 / 101.6 / 125 * 2.5
    // * 4 = 1.1811..., raised to 1.5; an unknown format counts as 135.
    for (const Case& c : {Case {ValuefiF1, HostImage, 2.5}, Case {ValuefiF1, PixelRect(0, 0, 3000, 4000), 2.5},
                          Case {ValuefiF2, HostImage, 1.5}, Case {ValuefiF3, PixelRect(0, 0, 6000, 1500), 1.5},
                          Case {FourCharCode("fiF9"), HostImage, 2.5}}) {
        SCOPED_TRACE(c.size);
        parameters[KeyCGff] = c.format;
        // Relative size 4 for ValuefiF3 supplies the factor of 4 in the 4x5 figure above.
        parameters[KeyCGsr] = c.format == ValuefiF3 ? 4.0 : 1.0;
        // The automatic size must match the manual size exactly, sample for sample; the portrait
        // 3000 x 4000 case shows only the shorter side counts.
        auto automatic = Fixture();
        Run(*automatic, ImageIndex, c.host);
        EXPECT_EQ(TileSamples(*automatic), manual(c.size));
    }
}

TEST_F(ColorGrainTest, NeighbouringTilesContinueTheSameGrain)
{
    parameters[KeyCGgc] = 0; // grey pixels would draw their hue in tile order
    auto whole = Fixture();
    Run(*whole);
    // The two halves split the tile at x = 103 and run with the same seed and index as the whole.
    auto left = Fixture(PixelRect(100, 50, 103, 54));
    auto right = Fixture(PixelRect(103, 50, 106, 54));
    Run(*left);
    Run(*right);

    // Exact equality: each position gets the same grain whichever tile holds it.
    for (int y = Tile.top; y < Tile.bottom; ++y)
        for (int x = Tile.left; x < Tile.right; ++x)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ((x < 103 ? *left : *right).Address(x, y)[k], whole->Address(x, y)[k]) << x << "," << y;
}

// A working image with a margin of two pixels round the tile, where the top row and the left column
// are grey: their hue draws come before those of the tile's grey pixels.
std::unique_ptr<Image<float>> FixtureWithGreyMargin()
{
    // Bounds (98, 48)-(108, 56); the grey row is y = 48 and the grey column x = 98, both outside
    // Tile.
    const PixelRect bounds(Tile.left - 2, Tile.top - 2, Tile.right + 2, Tile.bottom + 2);
    auto image = Fixture(bounds);
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            if (y == bounds.top || x == bounds.left) {
                float* p = image->Address(x, y);
                p[0] = p[1] = p[2] = 0.3f;
            }
    return image;
}

TEST_F(ColorGrainTest, OnlyTheKeptAreaChangesWithTheHuesOfAWholeRun)
{
    auto whole = FixtureWithGreyMargin();
    // The reference: a whole run of the same image.
    Run(*whole);
    const auto original = FixtureWithGreyMargin();
    const PixelRect bounds = original->Bounds();
    // Kept areas: the tile itself, a rectangle outside the image (nothing may change) and one over
    // the top-left corner that takes in part of the grey margin row and column.
    for (const PixelRect& kept : {Tile, PixelRect(0, 0, 10, 10), PixelRect(90, 40, 104, 52)}) {
        SCOPED_TRACE(kept.right);
        auto part = FixtureWithGreyMargin();
        // Inside the kept area the samples must equal the whole run's, so the hue draws of grey
        // pixels outside it still take place in the same order.
        RunKeeping(*part, kept);
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = bounds.left; x < bounds.right; ++x) {
                const bool inside = x >= kept.left && x < kept.right && y >= kept.top && y < kept.bottom;
                // All four samples, alpha included, are compared.
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(part->Address(x, y)[k], (inside ? *whole : *original).Address(x, y)[k])
                        << x << "," << y << "," << k;
            }
    }
}

TEST_F(ColorGrainTest, AbortBeforeARowLeavesTheStep)
{
    // This tester stops the step after one row.
    TestAbortTester abortsAtSecondRow(1);
    context.abortTester = &abortsAtSecondRow;
    auto image = Fixture();

    EXPECT_THROW(Run(*image), RenderAbortException);
    // Only row 0's progress was reported before the exception.
    EXPECT_EQ(sink.values, std::vector<double> {0.0});
}

} // namespace
