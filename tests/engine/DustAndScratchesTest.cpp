/*
 * Checks ApplyDustAndScratches against fixed reference pixels and against itself. Each test fills
 * a gradient image with Fixture, builds the step's parameters with DustMap, and runs the step
 * through Render on a StepFixture, whose sink collects the progress values. The reference and
 * consistency tests render each image twice: once normally, and once while a ScalarPath object
 * exists to force the point-by-point form. They require identical samples from both runs. The
 * remaining tests cover the neutral map, how progress is shared between the passes, abort, alpha
 * and range limits, and DustNoise's octave count and amplitude.
 */
#include "engine/steps/DustAndScratches.h"

#include "core/parameters/ParameterMap.h"
#include "core/render/RenderAbortException.h"
#include "engine/noise/DustNoise.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "tests/engine/ScalarPath.h"
#include "tests/engine/StepFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Expected pixels were worked out independently with a single-precision reference of the dust
// and scratch formulas, for a fixture sample (base + 7x + 3y + c) mod full scale.
const std::vector<std::vector<int>> Dust8 = {
    {100, 101, 102, 107, 108, 109, 114, 115, 116, 121, 122, 123,
     128, 129, 130, 135, 136, 137, 142, 143, 144, 149, 150, 151},
    {103, 104, 105, 110, 111, 112, 117, 118, 119, 124, 125, 126,
     131, 132, 133, 138, 139, 140, 149, 150, 151, 152, 153, 154},
    {106, 107, 108, 113, 114, 115, 120, 121, 122, 127, 128, 129,
     134, 135, 136, 141, 142, 143, 148, 149, 150, 147, 148, 149},
    {109, 110, 111, 116, 117, 118, 123, 124, 125, 130, 131, 132,
     137, 138, 138, 144, 145, 146, 151, 152, 153, 158, 159, 160},
    {112, 113, 114, 119, 120, 121, 126, 127, 128, 133, 134, 135,
     140, 141, 142, 147, 148, 149, 154, 155, 156, 161, 162, 163},
    {115, 116, 117, 122, 123, 124, 129, 130, 131, 136, 137, 138,
     143, 144, 145, 150, 151, 152, 157, 158, 159, 164, 165, 166},
};
// Laid out like Dust8, with one row per y from the case's top bound and three samples per pixel
// from its left bound; here pixel 2 of row 0 reads 120 where the fixture holds 114.
const std::vector<std::vector<int>> Both8 = {
    {100, 101, 102, 107, 108, 109, 120, 121, 122, 138, 139, 140,
     132, 133, 134, 135, 136, 137, 142, 143, 144, 149, 150, 151},
    {103, 104, 105, 110, 111, 112, 117, 118, 119, 132, 133, 134,
     144, 145, 146, 140, 141, 142, 145, 146, 147, 152, 153, 154},
    {106, 107, 108, 113, 114, 115, 120, 121, 122, 127, 128, 129,
     145, 146, 147, 153, 154, 155, 148, 149, 150, 155, 156, 157},
    {109, 110, 111, 116, 117, 118, 123, 124, 125, 130, 131, 132,
     137, 138, 139, 156, 157, 158, 162, 163, 164, 158, 159, 160},
    {112, 113, 114, 119, 120, 121, 126, 127, 128, 133, 134, 135,
     140, 141, 142, 147, 148, 149, 166, 167, 167, 170, 171, 172},
    {115, 116, 117, 122, 123, 124, 129, 130, 131, 136, 137, 138,
     143, 144, 145, 150, 151, 152, 157, 158, 159, 173, 174, 175},
};
// The Both8 region and map at 16-bit depth, from a base of 12000 with full scale 32768; samples
// the step leaves alone still follow the +7 per pixel, +3 per row, +1 per channel gradient, e.g.
// 12000, 12001, 12002 then 12007.
const std::vector<std::vector<int>> Both16 = {
    {12000, 12001, 12002, 12007, 12008, 12009, 13121, 13122, 13123, 14710, 14711, 14712,
     12905, 12906, 12907, 12035, 12036, 12037, 12042, 12043, 12044, 12049, 12050, 12051},
    {12003, 12004, 12005, 12010, 12011, 12012, 12017, 12018, 12019, 13562, 13563, 13563,
     14464, 14465, 14466, 12653, 12654, 12655, 12045, 12046, 12047, 12052, 12053, 12054},
    {12006, 12007, 12008, 12013, 12014, 12015, 12020, 12021, 12022, 12027, 12028, 12029,
     14091, 14092, 14093, 14322, 14323, 14324, 12280, 12281, 12282, 12055, 12056, 12057},
    {12009, 12010, 12011, 12016, 12017, 12018, 12023, 12024, 12025, 12030, 12031, 12032,
     12037, 12038, 12039, 14523, 14524, 14525, 14341, 14342, 14343, 12058, 12059, 12060},
    {12012, 12013, 12014, 12019, 12020, 12021, 12026, 12027, 12028, 12033, 12034, 12035,
     12040, 12041, 12042, 12047, 12048, 12049, 14581, 14582, 14583, 14257, 14258, 14259},
    {12015, 12016, 12017, 12022, 12023, 12024, 12029, 12030, 12031, 12036, 12037, 12038,
     12043, 12044, 12045, 12050, 12051, 12052, 12057, 12058, 12059, 14400, 14401, 14402},
};
// Six pixels by four rows, rendered at scale 2.0 rather than 1.0.
const std::vector<std::vector<int>> Scale2 = {
    {100, 101, 102, 114, 115, 116, 121, 122, 123, 121, 122, 123, 128, 129, 130, 135, 136, 137},
    {103, 104, 105, 110, 111, 112, 128, 129, 130, 128, 129, 130, 222, 222, 223, 138, 139, 140},
    {106, 107, 108, 113, 114, 115, 120, 121, 122, 138, 139, 140, 137, 138, 139, 162, 163, 164},
    {109, 110, 111, 116, 117, 118, 123, 124, 125, 130, 131, 132, 147, 148, 149, 145, 146, 147},
};

// The modulo is taken on the int before the cast, so every sample is below full. Example with base
// 100 and full 255: the pixel two right of and one below the bounds' corner has green 100 + 14 + 3
// + 1 = 118, which Dust8 keeps unchanged at that spot.
template <typename T>
std::unique_ptr<Image<T>> Fixture(const PixelRect& bounds, int base, int full)
{
    // Three colour samples per pixel and no alpha, the layout ExpectPixels reads back.
    auto image = std::make_unique<Image<T>>(PixelLayout::Make(0, 3, false), bounds);
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int c = 0; c < 3; ++c)
                image->Address(x, y)[c] = T((base + 7 * (x - bounds.left) + 3 * (y - bounds.top) + c) % full);
    return image;
}

// Only the dust and scratch values vary between tests; KeyDSsi, KeyDSsl and KeyRndS stay at 50, 40
// and 7 everywhere, and DustMap(0, 0) is the neutral map.
ParameterMap DustMap(int dust, int scratches)
{
    ParameterMap map;
    map.insert(KeyDSst, dust);
    map.insert(KeyDSsi, 50);
    map.insert(KeyDSss, scratches);
    map.insert(KeyDSsl, 40);
    map.insert(KeyRndS, 7);
    return map;
}

// Runs the step over image with the map at the scale, reporting to the fixture's sink.
template <typename T>
void Render(StepFixture<T>& f, const ParameterMap& map, double scale, Image<T>& image)
{
    // Each call overwrites map, selection and scale, so one fixture can serve several cases in
    // turn; the selection stays 600 by 400 whatever the image bounds, and every region tested here
    // lies inside it.
    f.map = map;
    f.context.selectionBounds = PixelRect(0, 0, 600, 400);
    f.context.scale = scale;
    ApplyDustAndScratches(f.context, &f.sink, image);
}

// Expected is indexed by row from the image's top and by (x - left) * 3 + c within the row, so
// each row holds three entries per pixel; a failure names the pixel's absolute x,y.
template <typename T>
void ExpectPixels(const Image<T>& image, const std::vector<std::vector<int>>& expected)
{
    const PixelRect& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(int(image.Address(x, y)[c]), expected[y - b.top][(x - b.left) * 3 + c]) << x << "," << y;
}

// Both the vectorised samplers and the point-by-point form of a processor without AVX2.
TEST(DustAndScratches, MatchesTheReference)
{
    // Each case pairs a region with dust, scratch and scale settings and the table its pixels must
    // equal; the first case sets scratches to 0, so only the dust pass can change it.
    const struct
    {
        PixelRect bounds;
        int dust, scratches;
        double scale;
        const std::vector<std::vector<int>>* expected;
    } cases[] = {
        {PixelRect(114, 1, 122, 7), 80, 0, 1.0, &Dust8},
        {PixelRect(298, 0, 306, 6), 80, 70, 1.0, &Both8},
        {PixelRect(149, 0, 155, 4), 80, 70, 2.0, &Scale2},
    };
    // The whole set runs twice; in the second round forced holds a ScalarPath until the iteration
    // ends, so every render of that round, the 16-bit one included, happens while it exists.
    for (bool scalar : {false, true}) {
        SCOPED_TRACE(scalar ? "point by point" : "vectorised where the processor allows");
        std::optional<ScalarPath> forced;
        if (scalar)
            forced.emplace();
        StepFixture<unsigned char> f;
        for (const auto& c : cases) {
            auto image = Fixture<unsigned char>(c.bounds, 100, 255);
            Render(f, DustMap(c.dust, c.scratches), c.scale, *image);
            ExpectPixels(*image, *c.expected);
        }
        auto deep = Fixture<unsigned short>(PixelRect(298, 0, 306, 6), 12000, 32768);
        // StepFixture is a template on the sample type, so the 16-bit image needs a fixture of its
        // own.
        StepFixture<unsigned short> deepRun;
        Render(deepRun, DustMap(80, 70), 1.0, *deep);
        ExpectPixels(*deep, Both16);
    }
}

// The vectorised passes stop the noises early where a bound shows the result cannot change;
// over whole areas, in every sample type, they must give what the point-by-point form gives.
template <typename T>
void ExpectVectorisedAsPointByPoint(int full)
{
    // Three balances of dust and scratches. For each, images[0] comes from the normal run and
    // images[1] from the forced point-by-point run, both over the same 260 by 40 region.
    for (const ParameterMap& map : {DustMap(80, 70), DustMap(30, 100), DustMap(100, 20)}) {
        std::unique_ptr<Image<T>> images[2];
        for (bool scalar : {false, true}) {
            std::optional<ScalarPath> forced;
            if (scalar)
                forced.emplace();
            StepFixture<T> f;
            // A fresh fixture image for each run, so both renders start from identical samples.
            images[scalar] = Fixture<T>(PixelRect(100, 0, 360, 40), 100, full);
            Render(f, map, 1.0, *images[scalar]);
        }
        // ASSERT_EQ stops at the first mismatch rather than reporting each of the 31200 samples.
        for (int y = 0; y < 40; ++y)
            for (int x = 100; x < 360; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(images[0]->Address(x, y)[c], images[1]->Address(x, y)[c]) << x << "," << y;
    }
}

TEST(DustAndScratches, VectorisedPassesMatchThePointByPointForm)
{
    ExpectVectorisedAsPointByPoint<unsigned char>(255);
    ExpectVectorisedAsPointByPoint<unsigned short>(32768);
    ExpectVectorisedAsPointByPoint<float>(1);
}

TEST(DustAndScratches, NeutralLeavesTheImageAndReportsNothing)
{
    StepFixture<unsigned char> f;
    auto image = Fixture<unsigned char>(PixelRect(298, 0, 306, 6), 100, 255);
    // With dust and scratches both 0, the step must leave every sample as Fixture made it and
    // report no progress at all, not even the 0 that the other tests see first.
    Render(f, DustMap(0, 0), 1.0, *image);
    EXPECT_TRUE(f.sink.values.empty());
    // Built from the same arguments, this image holds the samples the step must have kept.
    auto untouched = Fixture<unsigned char>(PixelRect(298, 0, 306, 6), 100, 255);
    for (int y = 0; y < 6; ++y)
        for (int x = 298; x < 306; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(image->Address(x, y)[c], untouched->Address(x, y)[c]);
}

TEST(DustAndScratches, ProgressSplitsBetweenThePasses)
{
    StepFixture<unsigned char> dustOnly;
    auto image = Fixture<unsigned char>(PixelRect(0, 0, 4, 4), 100, 255);
    // On a four-row image the dust pass alone reports one value per row, row / 4.
    Render(dustOnly, DustMap(80, 0), 1.0, *image);
    EXPECT_EQ(dustOnly.sink.values, (std::vector<double> {0.0, 0.25, 0.5, 0.75}));

    StepFixture<unsigned char> both;
    // With scratches on too, each pass takes half the range: the dust rows report row / 8 and the
    // scratch rows 0.5 + row / 8. The image is reused from the first run, and only the progress
    // values are checked.
    Render(both, DustMap(80, 70), 1.0, *image);
    EXPECT_EQ(both.sink.values, (std::vector<double> {0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}));
}

TEST(DustAndScratches, AbortLeavesAtARowStart)
{
    StepFixture<unsigned char> f;
    // With the abort tester given 2, the step must throw RenderAbortException after exactly two
    // progress values have been reported.
    f.abortTester = CountingAbortTester(2);
    auto image = Fixture<unsigned char>(PixelRect(298, 0, 306, 6), 100, 255);
    EXPECT_THROW(Render(f, DustMap(80, 70), 1.0, *image), RenderAbortException);
    EXPECT_EQ(f.sink.values.size(), 2u);
}

TEST(DustAndScratches, SamplesStayInRangeAndAlphaIsKept)
{
    StepFixture<unsigned short> f;
    // Make(0, 3, true) adds a fourth sample, set to 1234 and checked as alpha; the colour samples
    // alternate by column between 0 and full scale 32768.
    Image<unsigned short> image(PixelLayout::Make(0, 3, true), PixelRect(290, 0, 330, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 290; x < 330; ++x)
            for (int c = 0; c < 4; ++c)
                image.Address(x, y)[c] = c == 3 ? 1234 : (x % 2 ? 32768 : 0);
    Render(f, DustMap(100, 100), 1.0, image);
    for (int y = 0; y < 20; ++y)
        for (int x = 290; x < 330; ++x) {
            for (int c = 0; c < 3; ++c)
                EXPECT_LE(image.Address(x, y)[c], 32768);
            EXPECT_EQ(image.Address(x, y)[3], 1234);
        }
}

// Lightening and darkening limit an integer sample to full scale even by 0, so a 16-bit sample
// above it comes out at most 32768 from either pass alone, also where no speck or scratch lies.
TEST(DustAndScratches, SamplesAboveFullScaleAreHeldToIt)
{
    // One pass at a time: dust alone at 100, then scratches alone at 100.
    for (const ParameterMap& map : {DustMap(100, 0), DustMap(0, 100)}) {
        StepFixture<unsigned short> f;
        Image<unsigned short> image(PixelLayout::Make(0, 3, false), PixelRect(290, 0, 330, 20));
        // Every sample starts above full scale. The term 811 * (x + y + c) % 32767 is evaluated
        // before the addition, so the values run from 32769 to 65535. At x = 290, y = 0, c = 0 the
        // sample is 32769 + 235190 % 32767 = 32769 + 5821 = 38590.
        for (int y = 0; y < 20; ++y)
            for (int x = 290; x < 330; ++x)
                for (int c = 0; c < 3; ++c)
                    image.Address(x, y)[c] = static_cast<unsigned short>(32769 + 811 * (x + y + c) % 32767);
        Render(f, map, 1.0, image);
        for (int y = 0; y < 20; ++y)
            for (int x = 290; x < 330; ++x)
                for (int c = 0; c < 3; ++c)
                    EXPECT_LE(image.Address(x, y)[c], 32768) << x << "," << y;
    }
}

// Init's arguments follow the order the sampler tests use: period x and y, limit, seed,
// persistence, a sixth argument of 1 and an octave argument of 0. A 2.4 period with persistence
// 0.4 must give 4 octaves, and a 100 period with persistence 1.0 must give 5. The second noise's
// samples along the line y = 2x must stay within its limit of ±0.3.
TEST(DustNoise, OctavesFollowThePersistence)
{
    DustNoise edge;
    edge.Init(2.4f, 2.4f, 1.0f, 8, 0.4f, 1.0f, 0);
    EXPECT_EQ(edge.Octaves().count, 4);
    DustNoise meander;
    meander.Init(100.0f, 100.0f, 0.3f, 8, 1.0f, 1.0f, 0);
    EXPECT_EQ(meander.Octaves().count, 5);
    for (float x = -50.0f; x < 50.0f; x += 3.7f) {
        EXPECT_LE(meander.Sample(x, 2.0f * x), 0.3f);
        EXPECT_GE(meander.Sample(x, 2.0f * x), -0.3f);
    }
}

} // namespace
