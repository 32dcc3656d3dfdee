/*
 * Checks Image::Resample for kernel codes 1 to 4 against expected values read from a text file,
 * and checks codes 0 and 5, unknown codes and bad geometry against hand-traced cases. Each case
 * builds a source with MakeImage from a per-sample function, fills the destination with a sentinel
 * through MakeFilledImage, resamples, and compares the flattened samples from Samples. Those
 * samples run pixel by pixel, with each pixel's samples together. Several tests pin down rounding:
 * constant areas, and sums just under a whole number, can come out one lower.
 */
#include "core/image/Image.h"
#include "core/image/ResampleKernelType.h"
#include "tests/core/ResampleFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Patterns of the expected-value file (resample_expected_gen.py).
int PatternValue(const std::string& pattern, int bits, int width, int x, int y, int s)
{
    // ramp mixes position and sample, kept below 256 or 32769 by the modulus. step is 0 left of
    // the middle column and full scale from it on. Any other name gives a checkerboard alternating
    // in x, y and sample.
    const int full = bits == 8 ? 255 : 32768;
    if (pattern == "ramp")
        return bits == 8 ? (x * 37 + y * 91 + s * 53 + 11) % 256 : (x * 5471 + y * 9187 + s * 3061 + 17) % 32769;
    if (pattern == "step")
        return x >= width / 2 ? full : 0;
    return (x + y + s) % 2 ? full : 0;
}

template <typename T>
std::vector<int> ResampleCase(int code, const std::string& pattern, int sw, int sh, int samples, int dw, int dh)
{
    // The sample type picks the bit depth, so the file's 8- and 16-bit rows build the same shapes
    // at their own full scale.
    const int bits = sizeof(T) == 1 ? 8 : 16;
    const PixelRect sourceRect(0, 0, sw, sh);
    const PixelRect destinationRect(0, 0, dw, dh);
    auto source = MakeImage<T>(sourceRect, samples,
                               [&](int x, int y, int s) { return PatternValue(pattern, bits, sw, x, y, s); });
    // Any destination sample that Resample skips shows up as 7.
    auto destination = MakeFilledImage<T>(destinationRect, samples, 7);
    destination->Resample(*source, sourceRect, destinationRect, code);
    return Samples(*destination);
}

// Small sources from 1 x 1 up, enlarged and reduced, 1, 3 and 4 samples, 8 and 16 bits, codes
// 1 to 4, against an independent single-precision evaluation of the kernel formulas.
TEST(ImageResample, FilteredCodesMatchTheReference)
{
    std::ifstream file(VELARIX_TEST_DATA "/resample_expected.txt");
    ASSERT_TRUE(file) << "missing resample_expected.txt";
    std::string line;
    int cases = 0;
    // Each data line reads bits, code, pattern, sw, sh, samples, dw and dh, then a separator word,
    // then every expected sample; blank lines and lines starting with # are skipped.
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        int bits, code, sw, sh, samples, dw, dh;
        std::string pattern, colon;
        in >> bits >> code >> pattern >> sw >> sh >> samples >> dw >> dh >> colon;
        std::vector<int> expected;
        for (int v; in >> v;)
            expected.push_back(v);
        // Any bit count other than 8 runs the 16-bit case.
        const std::vector<int> actual = bits == 8
                                            ? ResampleCase<unsigned char>(code, pattern, sw, sh, samples, dw, dh)
                                            : ResampleCase<unsigned short>(code, pattern, sw, sh, samples, dw, dh);
        EXPECT_EQ(actual, expected) << line;
        ++cases;
    }
    // The count makes a short or truncated file fail instead of passing with fewer cases.
    EXPECT_EQ(cases, 132);
}

// Halving 1000 x 800 with code 1: every destination pixel (2i + 1, 2j + 1) sees only the 4 x 4
// block (i, j) of the source with a non-zero weight, so each block shows how a constant area of
// its value comes out: v - 1 for 79 of the 256 values, the first 5, 7, 10, 13, 14; v otherwise.
TEST(ImageResample, HalvingConstantAreasTruncatesSomeValues)
{
    const PixelRect sourceRect(0, 0, 1000, 800);
    const PixelRect destinationRect(0, 0, 500, 400);
    // Block rows 0 and 1 give 0..249, then 250..255 and 0..243, so all 256 values appear at least
    // once.
    auto blockValue = [](int bx, int by) { return (bx + 250 * by) % 256; };
    auto source = MakeImage<unsigned char>(sourceRect, 1, [&](int x, int y, int) { return blockValue(x / 4, y / 4); });
    auto destination = MakeFilledImage<unsigned char>(destinationRect, 1, 0);
    destination->Resample(*source, sourceRect, destinationRect, ResampleKernel::Triangle);

    std::set<int> lowered;
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 250; ++bx) {
            const int v = blockValue(bx, by);
            const int result = destination->Address(2 * bx + 1, 2 * by + 1)[0];
            // Stops at the first result that is neither v nor v − 1.
            ASSERT_TRUE(result == v || result == v - 1) << v << " gave " << result;
            if (result == v - 1)
                lowered.insert(v);
        }
    }
    EXPECT_EQ(lowered.size(), 79u);
    EXPECT_EQ(std::vector<int>(lowered.begin(), std::next(lowered.begin(), 5)), (std::vector<int> {5, 7, 10, 13, 14}));
}

TEST(ImageResample, SumsJustBelowAnIntegerTruncate)
{
    // Code 2 at sx = sy = 1.5: pixels whose column and row positions both fall half-way give 254.
    const PixelRect sourceRect(0, 0, 6, 6);
    const PixelRect destinationRect(0, 0, 4, 4);
    auto source = MakeFilledImage<unsigned char>(sourceRect, 1, 255);
    auto destination = MakeFilledImage<unsigned char>(destinationRect, 1, 0);
    // With 1.5 source pixels per output pixel, outputs 1 and 3 fall half-way in each direction,
    // and only pixels odd in both, at flattened indices 5, 7, 13 and 15, give 254.
    destination->Resample(*source, sourceRect, destinationRect, ResampleKernel::Cubic);
    EXPECT_EQ(Samples(*destination),
              (std::vector<int> {255, 255, 255, 255, 255, 254, 255, 254, 255, 255, 255, 255, 255, 254, 255, 254}));

    // Code 4 at integer positions: a lone 255 among zeros keeps only 0.99962 of itself.
    const PixelRect square(0, 0, 9, 9);
    auto impulse = MakeImage<unsigned char>(square, 1, [](int x, int y, int) { return x == 4 && y == 4 ? 255 : 0; });
    auto same = MakeFilledImage<unsigned char>(square, 1, 9);
    same->Resample(*impulse, square, square, ResampleKernel::Lanczos);
    std::vector<int> expected(81, 0);
    // Only the centre, index 4 × 9 + 4, is non-zero: 255 × 0.99962 ≈ 254.9, truncated to 254.
    expected[4 * 9 + 4] = 254;
    EXPECT_EQ(Samples(*same), expected);
}

TEST(ImageResample, NearestAndIndexTableCodesPickSourcePixels)
{
    // sx = 2: code 0 reads column 2x + 1 (the pixel centre), code 5 column 2x (rounding).
    const PixelRect sourceRect(0, 0, 8, 2);
    const PixelRect destinationRect(0, 0, 4, 1);
    // Values 1000 y + 10 x + s show the row, column and sample each output came from: code 0 reads
    // row 1, code 5 row 0.
    auto source = MakeImage<unsigned short>(sourceRect, 3, [](int x, int y, int s) { return 1000 * y + 10 * x + s; });
    auto nearest = MakeFilledImage<unsigned short>(destinationRect, 3, 0);
    nearest->Resample(*source, sourceRect, destinationRect, ResampleKernel::Nearest);
    EXPECT_EQ(Samples(*nearest),
              (std::vector<int> {1010, 1011, 1012, 1030, 1031, 1032, 1050, 1051, 1052, 1070, 1071, 1072}));
    auto indexed = MakeFilledImage<unsigned short>(destinationRect, 3, 0);
    indexed->Resample(*source, sourceRect, destinationRect, ResampleKernel::IndexTables);
    EXPECT_EQ(Samples(*indexed), (std::vector<int> {0, 1, 2, 20, 21, 22, 40, 41, 42, 60, 61, 62}));
}

TEST(ImageResample, NearestClampsToTheSourceRectangleIndexTablesToTheImage)
{
    // The source rectangle 0 .. 4 is half the image: code 0 stays inside it, code 5 does not.
    const PixelRect image(0, 0, 8, 1);
    const PixelRect sourceRect(0, 0, 4, 1);
    const PixelRect destinationRect(0, 0, 2, 1);
    // Each source pixel holds its own x, so an output names the column it read.
    auto source = MakeImage<unsigned char>(image, 1, [](int x, int, int) { return x; });
    auto wide = MakeFilledImage<unsigned char>(PixelRect(0, 0, 5, 1), 1, 99);
    // The whole 5-pixel destination is written, not just the 2-pixel rectangle: code 0 reads
    // columns 1 and 3, then 5, 7 and 9 clamped to 3, the source rectangle's last column.
    wide->Resample(*source, sourceRect, destinationRect, ResampleKernel::Nearest);
    EXPECT_EQ(Samples(*wide), (std::vector<int> {1, 3, 3, 3, 3}));
    // Code 5 reads 0, 2, 4 and 6, then 8 clamped to 7, the image's last column, which lies outside
    // the source rectangle.
    wide->Resample(*source, sourceRect, destinationRect, ResampleKernel::IndexTables);
    EXPECT_EQ(Samples(*wide), (std::vector<int> {0, 2, 4, 6, 7}));
}

TEST(ImageResample, IndexTablesCopyEqualBoundsAndMoveTheAlpha)
{
    const PixelRect bounds(2, 3, 5, 5);
    // Alpha-first source: sample 0 holds 200 as alpha and samples 1 to 3 hold the colours 10 x + y
    // + s.
    auto source = std::make_shared<Image<unsigned char>>(PixelLayout::Make(0, 3, true, 1, 0), bounds);
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x)
            for (int s = 0; s < 4; ++s)
                source->Address(x, y)[s] = static_cast<unsigned char>(s == 0 ? 200 : 10 * x + y + s);
    auto destination = MakeFilledImage<unsigned char>(bounds, 4, 0);
    // The rectangles do not matter when the bounds agree.
    destination->Resample(*source, PixelRect(0, 0, 100, 100), PixelRect(0, 0, 1, 1), ResampleKernel::IndexTables);
    for (int y = bounds.top; y < bounds.bottom; ++y)
        for (int x = bounds.left; x < bounds.right; ++x) {
            const unsigned char* p = destination->Address(x, y);
            // The output keeps the three colours in order and puts the alpha 200 last.
            EXPECT_EQ((std::vector<int> {p[0], p[1], p[2], p[3]}),
                      (std::vector<int> {10 * x + y + 1, 10 * x + y + 2, 10 * x + y + 3, 200}));
        }
}

TEST(ImageResample, UnknownCodesLeaveTheDestination)
{
    const PixelRect rect(0, 0, 3, 3);
    auto source = MakeFilledImage<unsigned char>(rect, 1, 50);
    // Codes 6, 7 and −1 neither throw nor write, so every sample stays 9.
    for (int code : {6, 7, -1}) {
        auto destination = MakeFilledImage<unsigned char>(rect, 1, 9);
        destination->Resample(*source, rect, rect, code);
        EXPECT_EQ(Samples(*destination), std::vector<int>(9, 9)) << code;
    }
}

TEST(ImageResample, RejectsGeometryItCannotResample)
{
    const PixelRect rect(0, 0, 4, 4);
    auto source = MakeFilledImage<unsigned char>(rect, 3, 50);
    auto destination = MakeFilledImage<unsigned char>(rect, 3, 9);
    auto narrower = MakeFilledImage<unsigned char>(rect, 1, 9);
    // For kernels 0 to 4, each of these throws std::invalid_argument: an empty source rectangle, a
    // zero-width destination rectangle, or a 1-sample destination fed from a 3-sample source.
    for (int code = 0; code <= 4; ++code) {
        EXPECT_THROW(destination->Resample(*source, PixelRect(), rect, code), std::invalid_argument) << code;
        EXPECT_THROW(destination->Resample(*source, rect, PixelRect(0, 0, 0, 4), code), std::invalid_argument) << code;
        EXPECT_THROW(narrower->Resample(*source, rect, rect, code), std::invalid_argument) << code;
    }
    // Nearest pixels must come from where the source rectangle and the image overlap.
    EXPECT_THROW(destination->Resample(*source, PixelRect(10, 10, 14, 14), rect, ResampleKernel::Nearest),
                 std::invalid_argument);
    // 4 × 4 pixels × 3 samples gives 48 samples, all still 9, so none of the throwing calls wrote
    // to the destination first.
    EXPECT_EQ(Samples(*destination), std::vector<int>(48, 9));
}

} // namespace
