/*
 * Pins the output and side effects of RecursiveGaussianBlur on float images with a grey sample and
 * an optional alpha sample. Most tests fill a deterministic pattern with FillPattern and blur
 * through Blur, which never aborts, reports to no sink and spans progress 0 to 1. The others pass
 * their own TestAbortTester and RecordingSink to check polling and progress values. The line
 * recursion runs at sigma 1 to 50 and a small kernel at sigma 0.4 and 0.01, while sigma under 0.01
 * or NaN changes nothing. On abort the recursion throws RenderAbortException, but the small kernel
 * stops quietly between columns.
 */
#include "engine/steps/RecursiveGaussianBlur.h"

#include "core/image/Image.h"
#include "core/render/RenderAbortException.h"
#include "tests/core/RecordingSink.h"
#include "tests/engine/FloatImageSamples.h"
#include "tests/engine/TestAbortTester.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// GreyAlpha has two samples per pixel, grey then alpha, and the expected lists interleave them in
// that order. Grey has the grey sample only, so FillPattern skips the alpha write for it.
const PixelLayout GreyAlpha = PixelLayout::Make(4, 1, true);
const PixelLayout Grey = PixelLayout::Make(4, 1, false);

// Grey ((7x + 13y) mod 11) / 10 and alpha ((x + 2y) mod 5) / 4, x and y counted from the
// image's corner.
void FillPattern(Image<float>& image)
{
    const PixelRect b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            const int i = x - b.left, j = y - b.top;
            float* p = image.Address(x, y);
            // The modulo binds before the division, so the remainder 0 to 10 becomes grey 0 to 1
            // in tenths. For example, i = 1, j = 1 gives 20 % 11 = 9, so grey is 0.9 and alpha is
            // 3 % 5 / 4 = 0.75. The corner pixel is always 0 for both samples.
            p[0] = static_cast<float>((i * 7 + j * 13) % 11 / 10.0);
            if (image.hasAlpha)
                p[1] = static_cast<float>((i + 2 * j) % 5 / 4.0);
        }
    }
}

// Passing nullptr as the sink and the range 0 to 1 keeps these calls free of progress reporting.
void Blur(Image<float>& image, double sigma)
{
    TestAbortTester never;
    RecursiveGaussianBlur(image, sigma, never, nullptr, 0.0, 1.0);
}

// The expected list holds grey and alpha for each pixel of the 7 x 5 view, row by row, which is 70
// values.
struct RecursiveCase
{
    double sigma;
    std::vector<float> expected;
};

// Grey and alpha of the 7 x 5 pattern after the line recursion with edge extension.
const RecursiveCase RecursiveCases[] = {
    {1.0,
     {0.243141189f, 0.253276348f, 0.443581343f, 0.369547188f, 0.509058237f, 0.503665566f, 0.601177216f, 0.568139672f,
      0.578793705f, 0.561023593f, 0.508245289f, 0.394308239f, 0.580500424f, 0.348594636f, 0.325668305f, 0.455010384f,
      0.455060363f, 0.482440352f, 0.495195419f, 0.526488185f, 0.516132176f, 0.494318187f, 0.549103379f, 0.497549534f,
      0.467198461f, 0.466518164f, 0.395890534f, 0.446362078f, 0.400641739f, 0.562949359f, 0.417871922f, 0.48859477f,
      0.487082094f, 0.489705414f, 0.503735602f, 0.5f,         0.553711236f, 0.510294616f, 0.510704458f, 0.51140523f,
      0.39346236f,  0.437050641f, 0.511477292f, 0.553637922f, 0.443670273f, 0.533481836f, 0.479860008f, 0.502450466f,
      0.495056808f, 0.505681813f, 0.50959599f,  0.473511785f, 0.562847733f, 0.517559648f, 0.482421488f, 0.544989645f,
      0.6025877f,   0.651405334f, 0.455741525f, 0.605691791f, 0.405744016f, 0.438976407f, 0.483320206f, 0.431860358f,
      0.519716024f, 0.496334434f, 0.639263868f, 0.630452812f, 0.588531315f, 0.746723652f}},
    {3.0,
     {0.360320896f, 0.36932835f,  0.408614397f, 0.398840904f, 0.455486268f, 0.425566822f, 0.49702704f,  0.443683207f,
      0.530103922f, 0.449562132f, 0.556330264f, 0.444303006f, 0.578563929f, 0.434574783f, 0.398604184f, 0.42464152f,
      0.431875497f, 0.442205846f, 0.465108454f, 0.458646595f, 0.495260596f, 0.471104443f, 0.519074619f, 0.477318645f,
      0.536725402f, 0.477400959f, 0.549796641f, 0.474877417f, 0.442551076f, 0.478122354f, 0.460048497f, 0.484581947f,
      0.479621947f, 0.491775304f, 0.499355108f, 0.49999994f,  0.515702069f, 0.508224607f, 0.527307153f, 0.515417874f,
      0.534016967f, 0.521877408f, 0.487821907f, 0.525122404f, 0.490317166f, 0.522598863f, 0.497455835f, 0.522681236f,
      0.50871563f,  0.528895438f, 0.520137966f, 0.541353226f, 0.528875768f, 0.557793915f, 0.53272599f,  0.575358152f,
      0.529228091f, 0.565425038f, 0.518760085f, 0.555696845f, 0.51559329f,  0.550437748f, 0.520708025f, 0.556316614f,
      0.529619515f, 0.574432969f, 0.538083673f, 0.601158798f, 0.541835666f, 0.630671263f}},
};

TEST(RecursiveGaussianBlur, MatchesTheLineRecursionOnAViewWithAlpha)
{
    for (const RecursiveCase& c : RecursiveCases) {
        SCOPED_TRACE(c.sigma);
        // The blurred 7 x 5 view lies inside a larger image whose other pixels must stay as they are.
        Image<float> whole(GreyAlpha, PixelRect(2, -3, 11, 4));
        for (int y = -3; y < 4; ++y)
            for (int x = 2; x < 11; ++x)
                whole.Address(x, y)[0] = whole.Address(x, y)[1] = 9.0f;
        // The view covers x 3 to 9 and y -2 to 2 of whole, one pixel in from every side, so a ring
        // of 9s surrounds it. Any 9 read into the blur would show in the expected values. The loop
        // below checks that nothing was written onto the ring.
        Image<float> view(whole, PixelRect(3, -2, 10, 3));
        // FillPattern counts from the view's own corner (3, -2), so the view gets the same pattern
        // as an image starting at 0, 0.
        FillPattern(view);

        Blur(view, c.sigma);

        ExpectSamples(view, c.expected);
        for (int y = -3; y < 4; ++y) {
            for (int x = 2; x < 11; ++x) {
                // These bounds repeat the view's rect, so every pixel outside it must still hold 9
                // in both samples.
                const bool inView = x >= 3 && x < 10 && y >= -2 && y < 3;
                if (!inView) {
                    ASSERT_EQ(whole.Address(x, y)[0], 9.0f) << x << "," << y;
                    ASSERT_EQ(whole.Address(x, y)[1], 9.0f) << x << "," << y;
                }
            }
        }
    }
}

TEST(RecursiveGaussianBlur, SmallKernelPadsEdgesKeepsAlphaAndSkipsTransparentPixels)
{
    Image<float> image(GreyAlpha, PixelRect(-1, 4, 4, 8));
    FillPattern(image);

    // Sigma 0.4 takes the small-kernel path. Every alpha in the expected list equals the filled
    // pattern's alpha (0, 0.25, 0.5 and so on), so only grey is blurred. At the four alpha-0
    // pixels grey keeps its filled value: for example (3, 1) keeps (21 + 13) % 11 / 10 = 0.1.
    Blur(image, 0.4);

    // Pixels of alpha 0 (the first, (3, 1), (1, 2) and (4, 3) from the corner) keep their grey.
    ExpectSamples(image, {0.0f,         0.0f,  0.663648188f, 0.25f, 0.350711226f, 0.5f,  0.922807574f, 0.75f,
                          0.636798501f, 1.0f,  0.226480871f, 0.5f,  0.81472832f,  0.75f, 0.500000656f, 1.0f,
                          0.1f,         0.0f,  0.747041345f, 0.25f, 0.38563782f,  1.0f,  0.0f,         0.0f,
                          0.657366693f, 0.25f, 0.342633337f, 0.5f,  0.90261668f,  0.75f, 0.567687154f, 0.25f,
                          0.228277922f, 0.5f,  0.83941263f,  0.75f, 0.487430036f, 1.0f,  0.1f,         0.0f});
}

TEST(RecursiveGaussianBlur, ImagesBelowFourPixelsSkipOnlyTheRecursion)
{
    Image<float> image(Grey, PixelRect(0, 0, 3, 4));
    FillPattern(image);
    const std::vector<float> original = TileSamples(image);

    // The image is only 3 pixels wide, so sigma 1 skips the recursion and every sample must stay
    // exactly as filled.
    Blur(image, 1.0);
    EXPECT_EQ(TileSamples(image), original);

    // The same image at sigma 0.4 is still blurred, because the small kernel has no such size
    // limit. Its input is the untouched pattern left by the call above.
    Blur(image, 0.4);
    ExpectSamples(image, {0.0363541842f, 0.663647354f, 0.340387315f, 0.226480871f, 0.814730763f, 0.528719842f,
                          0.38563782f, 0.085267514f, 0.647042751f, 0.567687154f, 0.228276893f, 0.827298105f});
}

TEST(RecursiveGaussianBlur, SigmaBelowOneHundredthOrNaNLeavesTheImageAlone)
{
    // Sigma 0.009 sits just under the 0.01 that the next test blurs at. The checks below show that
    // both values return before the first abort poll and before any progress value is reported.
    for (double sigma : {0.009, std::nan("")}) {
        Image<float> image(Grey, PixelRect(0, 0, 5, 5));
        FillPattern(image);
        const std::vector<float> original = TileSamples(image);
        TestAbortTester never;
        RecordingSink sink;

        RecursiveGaussianBlur(image, sigma, never, &sink, 0.0, 1.0);

        EXPECT_EQ(TileSamples(image), original);
        EXPECT_TRUE(sink.values.empty());
        EXPECT_EQ(never.Polls(), 0);
    }
}

TEST(RecursiveGaussianBlur, SmallKernelAtOneHundredthRunsAndReportsEveryColumn)
{
    Image<float> image(Grey, PixelRect(0, 0, 4, 3));
    FillPattern(image);
    const std::vector<float> original = TileSamples(image);
    TestAbortTester never;
    RecordingSink sink;

    // Progress maps into 0.2 to 0.6, with one poll and one value per column. Column c of 4 reports
    // 0.2 + (c + 1) / 4 x 0.4, so 0.3 for the first column and 0.6 for the last.
    RecursiveGaussianBlur(image, 0.01, never, &sink, 0.2, 0.6);

    // Exact equality is required here, not nearness: at this sigma the small kernel runs but must
    // leave every value bit for bit.
    EXPECT_EQ(TileSamples(image), original); // the neighbours' weights vanish
    EXPECT_EQ(never.Polls(), 4);
    const std::vector<double> expected = {0.3, 0.4, 0.5, 0.6};
    ASSERT_EQ(sink.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sink.values[i], expected[i]);
}

TEST(RecursiveGaussianBlur, ConstantImageStaysConstantOnBothPaths)
{
    // Sigmas run from 0.3 to 40, with 2.4999 and 2.5 on either side of 2.5. A constant 0.7 must
    // come back within 1e-6 for grey and alpha alike. Any gain other than one, or any leak at the
    // edges, would show as a drift from 0.7.
    for (double sigma : {0.3, 0.7, 2.0, 2.4999, 2.5, 9.0, 40.0}) {
        SCOPED_TRACE(sigma);
        Image<float> image(GreyAlpha, PixelRect(0, 0, 9, 6));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 9; ++x)
                image.Address(x, y)[0] = image.Address(x, y)[1] = 0.7f;

        Blur(image, sigma);

        for (float s : TileSamples(image))
            ASSERT_NEAR(s, 0.7f, 1e-6f);
    }
}

// A unit box blurred by the recursion against a direct convolution with the sampled, normalised
// Gaussian, away from the image's edges: from sigma 2 on the recursive filter stays within 0.04
// of full scale (0.034 at sigma 2, 0.023 at 5, under 0.01 at 20 and 50; worst at the box's corners).
TEST(RecursiveGaussianBlur, InteriorIsCloseToATrueGaussian)
{
    for (double sigma : {2.0, 2.5, 5.0, 20.0, 50.0}) {
        SCOPED_TRACE(sigma);
        // The reference kernel is cut off at ceil(5 sigma). The image is 8 radii wide, with the
        // box two radii wide starting three radii in. For sigma 2 that gives radius 10, an 80 x 80
        // image and a box over 30 to 49, so the box lies far from the edges.
        const int radius = static_cast<int>(std::ceil(5 * sigma));
        const int size = 8 * radius;
        const int boxStart = 3 * radius, boxEnd = 3 * radius + 2 * radius;
        Image<float> image(Grey, PixelRect(0, 0, size, size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                image.Address(x, y)[0] = (x >= boxStart && x < boxEnd && y >= boxStart && y < boxEnd) ? 1.0f : 0.0f;

        Blur(image, sigma);

        std::vector<double> kernel(2 * radius + 1);
        double sum = 0.0;
        for (int i = -radius; i <= radius; ++i)
            sum += kernel[i + radius] = std::exp(-i * i / (2 * sigma * sigma));
        // profile[x] is the share of the normalised kernel around x that falls inside the box. For
        // example, at the box's edge x = 30 with sigma 2, it covers i from 0 to 10, a little over
        // half.
        std::vector<double> profile(size, 0.0); // the box's 1D profile convolved with the kernel
        for (int x = 0; x < size; ++x)
            for (int i = -radius; i <= radius; ++i)
                if (x + i >= boxStart && x + i < boxEnd)
                    profile[x] += kernel[i + radius] / sum;
        double worst = 0.0;
        for (int y = radius; y < size - radius; ++y)
            for (int x = radius; x < size - radius; ++x)
                worst = std::max(worst, std::abs(image.Address(x, y)[0] - profile[x] * profile[y]));
        EXPECT_LT(worst, 0.04);
    }
}

TEST(RecursiveGaussianBlur, ProgressRunsThroughRowsThenColumnsOfEachSample)
{
    Image<float> image(GreyAlpha, PixelRect(0, 0, 4, 4));
    FillPattern(image);
    TestAbortTester never;
    RecordingSink sink;

    RecursiveGaussianBlur(image, 1.0, never, &sink, 0.0, 1.0);

    std::vector<double> expected;
    // Two samples times two directions give four quarter-wide ranges: rows then columns of grey,
    // then of alpha. Within each range, line l of 4 reports rangeStart + l / 4 x 0.25, before the
    // line is done. So the values run 0, 0.0625, up to 0.9375, and 1 itself is never reported.
    for (double rangeStart : {0.0, 0.25, 0.5, 0.75})
        for (int line = 0; line < 4; ++line)
            expected.push_back(rangeStart + line / 4.0 * 0.25);
    ASSERT_EQ(sink.values.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sink.values[i], expected[i]) << i;
    // There is one poll per line, 4 lines x 4 passes, so the recursion also polls once per line.
    EXPECT_EQ(never.Polls(), 16);
}

TEST(RecursiveGaussianBlur, AbortRaisesBeforeALineOfTheRecursion)
{
    Image<float> image(Grey, PixelRect(0, 0, 20, 20));
    FillPattern(image);
    // The tester answers false to polls 0 to 3 and true from poll 4 on, which is the fifth line.
    TestAbortTester abortsAtFifthLine(4);

    EXPECT_THROW(RecursiveGaussianBlur(image, 1.0, abortsAtFifthLine, nullptr, 0.0, 1.0), RenderAbortException);
    // A count of exactly 5 shows the blur throws at the very poll that answered true, with no
    // polling after it.
    EXPECT_EQ(abortsAtFifthLine.Polls(), 5);
}

TEST(RecursiveGaussianBlur, AbortStopsTheSmallKernelQuietlyBeforeAColumn)
{
    Image<float> image(Grey, PixelRect(0, 0, 5, 4));
    FillPattern(image);
    Image<float> blurred(Grey, PixelRect(0, 0, 5, 4));
    FillPattern(blurred);
    // The reference is a full small-kernel blur of an identical image, used for the columns that
    // finish before the abort.
    Blur(blurred, 0.4);
    const std::vector<float> original = TileSamples(image);
    // The tester allows polls 0 and 1, so columns 0 and 1 run and the poll before column 2 stops
    // the blur.
    TestAbortTester abortsAtThirdColumn(2);

    RecursiveGaussianBlur(image, 0.4, abortsAtThirdColumn, nullptr, 0.0, 1.0);

    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Columns that ran must match the complete blur exactly, and columns from 2 on keep
            // their filled values, so no column is left half done. The call is not wrapped in
            // EXPECT_THROW, so the small kernel must return normally after an abort.
            const float expected = x < 2 ? blurred.Address(x, y)[0] : original[y * 5 + x];
            EXPECT_EQ(image.Address(x, y)[0], expected) << x << "," << y;
        }
    }
}

} // namespace
