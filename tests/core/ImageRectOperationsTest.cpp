/*
 * Checks four rectangle operations on small Image buffers: CopyImageRect, ApplySelectionMask,
 * ConvertRect16To8 and CompositeImageRect. The helpers fill images with sample values coded by
 * pixel position, or with a sentinel such as 7, 9 or 77. That way each expected value traces back
 * to the pixel it came from, and pixels left alone are seen to keep the sentinel. Tests share only
 * the constant layouts: each one builds its own images, fills them, calls one operation and reads
 * samples back with SamplesAt.
 */
#include "core/image/ImageRectOperations.h"
#include "core/image/SingleChannelImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The third argument says whether alpha is present and the fifth where it sits: RgbaAlphaFirst
// pixels hold alpha at sample 0 and RgbaAlphaLast at sample 3, as ReordersEveryPixel shows. Grey
// has a single sample.
const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout AnyRgb = PixelLayout::Make(666, 3, false);
const PixelLayout RgbaAlphaLast = PixelLayout::Make(0, 3, true, 1, 1);
const PixelLayout RgbaAlphaFirst = PixelLayout::Make(0, 3, true, 1, 0);
const PixelLayout Grey = PixelLayout::Make(666, 1, false);

template <typename T>
std::vector<T> SamplesAt(const Image<T>& image, int x, int y)
{
    // Copies samplesPerPixel samples from the pixel's address, so a whole pixel compares with one
    // EXPECT_EQ.
    const T* p = image.Address(x, y);
    return std::vector<T>(p, p + image.samplesPerPixel);
}

// Gives sample k of pixel (x, y) the value 100 x + 10 y + k + offset.
template <typename T>
void FillNumbered(Image<T>& image, int offset = 0)
{
    const PixelRect b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            for (int k = 0; k < image.samplesPerPixel; ++k)
                image.Address(x, y)[k] = static_cast<T>(100 * x + 10 * y + k + offset);
}

template <typename T>
void FillWith(Image<T>& image, T value)
{
    // Fills each row from the bounds' left edge for Width × samplesPerPixel samples, so it relies
    // on a row's samples lying next to each other.
    const PixelRect b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        std::fill_n(image.Address(b.left, y), b.Width() * image.samplesPerPixel, value);
}

template <typename T>
void SetPixel(Image<T>& image, int x, int y, const std::vector<T>& samples)
{
    // Writes as many samples as the vector holds, starting at the pixel's first sample; callers
    // pass exactly samplesPerPixel values.
    std::copy(samples.begin(), samples.end(), image.Address(x, y));
}

TEST(CopyImageRect, CompatibleLayoutsCopyTheOverlapOnly)
{
    // Source and destination layouts differ only in their first argument, and the copy still takes
    // place.
    Image<unsigned char> source(AnyRgb, PixelRect(0, 0, 4, 3));
    Image<unsigned char> destination(Rgb, PixelRect(2, 1, 6, 5));
    FillNumbered(source);
    FillWith<unsigned char>(destination, 7);

    // Only pixels inside the source bounds, the destination bounds and the rectangle are written,
    // matched by coordinates: here x 2..3 and y 1..2. So (3, 2) receives the source's 320, 321,
    // 322 and the rest keep 7.
    CopyImageRect(destination, source, PixelRect(1, 0, 5, 5));
    for (int y = 1; y < 5; ++y) {
        for (int x = 2; x < 6; ++x) {
            const bool copied = x < 4 && y < 3;
            EXPECT_EQ(SamplesAt(destination, x, y), copied ? SamplesAt(source, x, y) : std::vector<unsigned char>(3, 7))
                << x << "," << y;
        }
    }

    Image<unsigned char> untouched(Rgb, PixelRect(10, 10, 12, 12));
    FillWith<unsigned char>(untouched, 7);
    // The source ends at x = 4, so no pixel in 10..11 lies in all three rectangles and the
    // destination keeps 7.
    CopyImageRect(untouched, source, PixelRect(0, 0, 20, 20));
    EXPECT_EQ(SamplesAt(untouched, 10, 10), std::vector<unsigned char>(3, 7));
}

TEST(CopyImageRect, AlphaFlagsDifferingCopyColoursOnly)
{
    Image<unsigned short> rgb(Rgb, PixelRect(0, 0, 3, 2));
    Image<unsigned short> rgba(RgbaAlphaLast, PixelRect(0, 0, 3, 2));
    FillNumbered(rgb);
    FillWith<unsigned short>(rgba, 77);

    // From RGB into RGBA only the three colour samples are written and sample 3 keeps 77; for
    // example, pixel (2, 1) gets 210, 211, 212.
    CopyImageRect(rgba, rgb, rgb.Bounds());
    EXPECT_EQ(SamplesAt(rgba, 0, 0), (std::vector<unsigned short> {0, 1, 2, 77}));
    EXPECT_EQ(SamplesAt(rgba, 2, 1), (std::vector<unsigned short> {210, 211, 212, 77}));

    FillNumbered(rgba, 1000);
    // Going back, the alpha sample 1003 + 100 x + 10 y is dropped, and column 0, outside the
    // rectangle, keeps its earlier 0, 1, 2.
    CopyImageRect(rgb, rgba, PixelRect(1, 0, 3, 2));
    EXPECT_EQ(SamplesAt(rgb, 0, 0), (std::vector<unsigned short> {0, 1, 2}));
    EXPECT_EQ(SamplesAt(rgb, 1, 0), (std::vector<unsigned short> {1100, 1101, 1102}));
    EXPECT_EQ(SamplesAt(rgb, 2, 1), (std::vector<unsigned short> {1210, 1211, 1212}));

    // An alpha-first source gives its colour samples, not its alpha.
    Image<unsigned short> alphaFirst(PixelLayout::Make(4, 3, true, 1, 0), PixelRect(0, 0, 3, 2));
    FillNumbered(alphaFirst, 2000);
    // Source pixel (2, 1) holds 2210 as alpha and 2211..2213 as colours; only the colours reach
    // rgb.
    CopyImageRect(rgb, alphaFirst, PixelRect(2, 1, 3, 2));
    EXPECT_EQ(SamplesAt(rgb, 2, 1), (std::vector<unsigned short> {2211, 2212, 2213}));
}

template <typename T>
class CopyImageRectAlphaPosition : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(CopyImageRectAlphaPosition, SampleTypes);

TYPED_TEST(CopyImageRectAlphaPosition, ReordersEveryPixel)
{
    using T = TypeParam;
    Image<T> alphaFirst(RgbaAlphaFirst, PixelRect(0, 0, 3, 2));
    Image<T> alphaLast(PixelLayout::Make(666, 3, true, 1, 1), PixelRect(0, 0, 3, 2));
    SetPixel<T>(alphaFirst, 0, 0, {9, 1, 2, 3});
    SetPixel<T>(alphaFirst, 2, 1, {8, 4, 5, 6});

    // Alpha moves from sample 0 to sample 3, so 9, 1, 2, 3 becomes 1, 2, 3, 9.
    CopyImageRect(alphaLast, alphaFirst, alphaFirst.Bounds());
    EXPECT_EQ(SamplesAt(alphaLast, 0, 0), (std::vector<T> {1, 2, 3, 9}));
    EXPECT_EQ(SamplesAt(alphaLast, 2, 1), (std::vector<T> {4, 5, 6, 8}));

    Image<T> back(RgbaAlphaFirst, PixelRect(0, 0, 3, 2));
    // back starts unfilled, so the check holds only if the copy writes all four samples of the
    // pixel, moving alpha to the front again.
    CopyImageRect(back, alphaLast, alphaLast.Bounds());
    EXPECT_EQ(SamplesAt(back, 2, 1), (std::vector<T> {8, 4, 5, 6}));
}

// Inputs for one pixel and the value ApplySelectionMask is expected to leave in the result image.
template <typename T>
struct MaskCase
{
    T source;
    T result;
    T mask;
    T expected;
};

// One pixel per case in a single-sample row, the mask covering the whole row.
template <typename T>
void ExpectMaskBlends(const std::vector<MaskCase<T>>& cases)
{
    // Source, result and mask share one Grey row, so pixel x carries case x.
    const PixelRect row(0, 0, static_cast<int>(cases.size()), 1);
    Image<T> source(Grey, row);
    Image<T> result(Grey, row);
    Image<T> mask(Grey, row);
    for (int x = 0; x < row.right; ++x) {
        *source.Address(x, 0) = cases[x].source;
        *result.Address(x, 0) = cases[x].result;
        *mask.Address(x, 0) = cases[x].mask;
    }
    // The result image is both an input, the value blended towards, and the output.
    ApplySelectionMask(row, source, mask, result);
    for (int x = 0; x < row.right; ++x)
        EXPECT_EQ(*result.Address(x, 0), cases[x].expected) << "case " << x;
}

TEST(ApplySelectionMask, BlendsByTheMaskValue)
{
    // Expected values follow source + (result − source) × mask / full scale, with full scale 255,
    // 32768 or 1.0, rounded to nearest in these cases. For example, 200 + (100 − 200) × 128 / 255
    // = 149.8 gives 150, and 3000 + (1000 − 3000) × 10000 / 32768 = 2389.6 gives 2390. Mask 0
    // keeps the source; full scale takes the result.
    ExpectMaskBlends<unsigned char>({{100, 200, 128, 150},
                                     {200, 100, 128, 150},
                                     {100, 200, 255, 200},
                                     {100, 200, 0, 100},
                                     {0, 255, 1, 1},
                                     {255, 0, 1, 254}});
    ExpectMaskBlends<unsigned short>({{1000, 3000, 16384, 2000},
                                      {3000, 1000, 10000, 2390},
                                      {0, 32768, 32768, 32768},
                                      {32768, 0, 32768, 0},
                                      {500, 32768, 0, 500}});
    ExpectMaskBlends<float>({{0.25f, 0.75f, 0.5f, 0.5f}, {0.75f, 0.25f, 1.0f, 0.25f}, {0.75f, 0.25f, 0.0f, 0.75f}});
}

TEST(ApplySelectionMask, OutsideTheMaskRestoresTheSource)
{
    const PixelRect row(0, 0, 3, 1);
    Image<unsigned char> source(RgbaAlphaLast, row);
    Image<unsigned char> result(RgbaAlphaLast, row);
    // The mask covers only pixel 1, so pixels 0 and 2 lie outside it and get the source's 100 back
    // although result held 200.
    SingleChannelImage<unsigned char> mask(PixelRect(1, 0, 2, 1));
    FillWith<unsigned char>(source, 100);
    FillWith<unsigned char>(result, 200);
    *mask.Address(1, 0) = 128;

    ApplySelectionMask(row, source, mask, result);
    EXPECT_EQ(SamplesAt(result, 0, 0), std::vector<unsigned char>(4, 100));
    // The single mask channel weights all four samples, alpha included: 100 + 100 × 128 / 255 ≈
    // 150.
    EXPECT_EQ(SamplesAt(result, 1, 0), std::vector<unsigned char>(4, 150));
    EXPECT_EQ(SamplesAt(result, 2, 0), std::vector<unsigned char>(4, 100));
}

TEST(ConvertRect16To8, ReducesEverySampleOfTheRect)
{
    Image<unsigned short> source(Rgb, PixelRect(0, 0, 3, 2));     // row step 10
    Image<unsigned char> destination(Rgb, PixelRect(0, 0, 3, 2)); // row step 12
    FillWith<unsigned short>(source, 0);
    FillWith<unsigned char>(destination, 9);
    SetPixel<unsigned short>(source, 1, 0, {32768, 16384, 128});
    SetPixel<unsigned short>(source, 2, 1, {64, 0, 65535});

    // Samples scale by 255 / 32768, halves rounding up: 32768 gives 255, 16384 gives 127.5 and so
    // 128, 128 gives 0.996 and so 1, and 64 gives 0.498 and so 0. Column 0 lies outside the
    // rectangle and keeps 9.
    ConvertRect16To8(source, destination, PixelRect(1, 0, 3, 2));
    EXPECT_EQ(SamplesAt(destination, 0, 0), std::vector<unsigned char>(3, 9));
    EXPECT_EQ(SamplesAt(destination, 0, 1), std::vector<unsigned char>(3, 9));
    EXPECT_EQ(SamplesAt(destination, 1, 0), (std::vector<unsigned char> {255, 128, 1}));
    EXPECT_EQ(SamplesAt(destination, 2, 1), (std::vector<unsigned char> {0, 0, 255})); // above full scale saturates
}

struct CompositeCase
{
    std::vector<unsigned char> top;
    std::vector<unsigned char> bottom;
    std::vector<unsigned char> expected;
};

// One pixel per case; top, bottom and out cover the row at different bounds, and out has one
// more pixel after the cases that must stay as it was.
void ExpectComposites(const PixelLayout& bottomLayout, const PixelLayout& outLayout,
                      const std::vector<CompositeCase>& cases)
{
    const int n = static_cast<int>(cases.size());
    // top reaches one pixel past the row on every side and bottom two pixels past its right end,
    // so the expected values hold only if each image is addressed by coordinates rather than from
    // a shared origin.
    Image<unsigned char> top(RgbaAlphaLast, PixelRect(-1, -1, n + 1, 2));
    Image<unsigned char> bottom(bottomLayout, PixelRect(0, 0, n + 2, 1));
    Image<unsigned char> out(outLayout, PixelRect(0, 0, n + 1, 1));
    // The 9s show which out samples the composite left alone, including the extra pixel at x = n.
    FillWith<unsigned char>(out, 9);
    for (int x = 0; x < n; ++x) {
        SetPixel(top, x, 0, cases[x].top);
        SetPixel(bottom, x, 0, cases[x].bottom);
    }
    CompositeImageRect(PixelRect(0, 0, n, 1), top, bottom, out);
    for (int x = 0; x < n; ++x)
        EXPECT_EQ(SamplesAt(out, x, 0), cases[x].expected) << "case " << x;
    EXPECT_EQ(SamplesAt(out, n, 0), std::vector<unsigned char>(out.samplesPerPixel, 9));
}

TEST(CompositeImageRect, OverBottomWithAlpha)
{
    // In the first case 100 + (200 − 100) × 128 / 255 = 150.2 gives 150 and 20 + (10 − 20) × 128 /
    // 255 = 14.98 gives 14, the fraction dropped. With both alphas 0, the colour samples keep 9
    // and only alpha is written.
    ExpectComposites(RgbaAlphaLast, RgbaAlphaLast,
                     {
                         {{200, 10, 0, 128}, {100, 20, 255, 255}, {150, 14, 127, 255}},
                         {{200, 10, 0, 64}, {100, 20, 255, 128}, {140, 15, 152, 159}},
                         {{1, 2, 3, 255}, {100, 20, 255, 0}, {1, 2, 3, 255}},
                         {{1, 2, 3, 0}, {100, 20, 255, 100}, {100, 20, 255, 100}},
                         {{1, 2, 3, 0}, {100, 20, 255, 0}, {9, 9, 9, 0}},
                     });
}

TEST(CompositeImageRect, OverBottomWithoutAlpha)
{
    // The top keeps four samples while bottom and out hold three; here 200 + (100 − 200) × 128 /
    // 255 = 149.8 comes out as 150.
    ExpectComposites(Rgb, Rgb,
                     {
                         {{200, 100, 0, 128}, {100, 200, 0}, {150, 150, 0}},
                         {{1, 2, 3, 255}, {100, 20, 255}, {1, 2, 3}},
                         {{1, 2, 3, 0}, {100, 20, 255}, {100, 20, 255}},
                     });
}

TEST(CompositeImageRect, OutWithoutAlphaKeepsItsNeighbours)
{
    // Over an opaque bottom that carries alpha, the same colours give 149 where
    // OverBottomWithoutAlpha gave 150; out receives colours only.
    ExpectComposites(RgbaAlphaLast, Rgb,
                     {
                         {{1, 2, 3, 255}, {255, 255, 255, 255}, {1, 2, 3}},
                         {{200, 100, 0, 128}, {100, 200, 0, 255}, {150, 149, 0}},
                         {{1, 2, 3, 0}, {4, 5, 6, 255}, {4, 5, 6}},
                     });
}

TEST(CompositeImageRect, EmptyRectWritesNothing)
{
    Image<unsigned char> top(RgbaAlphaLast, PixelRect(0, 0, 1, 1));
    Image<unsigned char> out(RgbaAlphaLast, PixelRect(0, 0, 1, 1));
    FillWith<unsigned char>(top, 255);
    FillWith<unsigned char>(out, 9);
    // With a rectangle of width 0, out keeps 9 even though the top is opaque everywhere.
    CompositeImageRect(PixelRect(0, 0, 0, 1), top, top, out);
    EXPECT_EQ(SamplesAt(out, 0, 0), std::vector<unsigned char>(4, 9));
}

} // namespace
