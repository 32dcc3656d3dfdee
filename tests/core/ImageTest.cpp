/*
 * Checks the image types: how PixelLayout decides compatibility, how an owning Image pads and
 * steps its rows, how a view built from a parent points into the parent's block without owning it,
 * and how a Pixel places its alpha sample and keeps its own storage or image memory apart when
 * copied.
 */
#include "core/image/Image.h"
#include "core/image/SingleChannelImage.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// Make takes a layout code, a colour channel count and whether there is alpha; the alpha layout
// gives four samples per pixel, as the geometry test below shows.
const PixelLayout Rgb = PixelLayout::Make(0, 3, false);
const PixelLayout Rgba = PixelLayout::Make(0, 3, true);

TEST(PixelLayout, Compatibility)
{
    struct Case
    {
        PixelLayout a;
        PixelLayout b;
        bool compatible;
    };
    // The cases give these rules: code 666 matches code 0 in either order, but 0 and 4 differ;
    // channel counts and hasAlpha must match; with alpha the fourth argument must match, without
    // alpha it is ignored; the fifth argument never matters here.
    const Case cases[] = {
        {PixelLayout::Make(666, 3, false), PixelLayout::Make(0, 3, false), true},
        {PixelLayout::Make(0, 3, false), PixelLayout::Make(666, 3, false), true},
        {PixelLayout::Make(0, 3, false), PixelLayout::Make(4, 3, false), false},
        {PixelLayout::Make(0, 3, false), PixelLayout::Make(0, 1, false), false},
        {PixelLayout::Make(666, 3, false), PixelLayout::Make(666, 3, true), false},
        {PixelLayout::Make(0, 3, true, 1), PixelLayout::Make(0, 3, true, 0), false},
        {PixelLayout::Make(0, 3, false, 1), PixelLayout::Make(0, 3, false, 0), true},
        {PixelLayout::Make(0, 3, true, 1, 0), PixelLayout::Make(0, 3, true, 1, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsCompatibleWith(c.b), c.compatible)
            << c.a.layoutCode << "/" << c.a.channels << "/" << c.a.hasAlpha << " against " << c.b.layoutCode << "/"
            << c.b.channels << "/" << c.b.hasAlpha;
}

// Builds a two-row image at left 3, top 7. Steps are counted in samples of T, while rowBytes and
// pixelBytes are in bytes, so pixelBytes is pixelStep times sizeof(T).
template <typename T>
void ExpectGeometry(const PixelLayout& layout, int width, int rowBytes, int pixelStep, int rowStep)
{
    const Image<T> image(layout, PixelRect(3, 7, 3 + width, 9));
    EXPECT_EQ(image.buffer.rowBytes, rowBytes);
    EXPECT_EQ(image.buffer.pixelBytes, pixelStep * static_cast<int>(sizeof(T)));
    EXPECT_EQ(image.buffer.bytesPerChannel, static_cast<int>(sizeof(T)));
    EXPECT_EQ(image.pixelStep, pixelStep);
    EXPECT_EQ(image.rowStep, rowStep);
    EXPECT_EQ(image.diagonalStep, pixelStep + rowStep);
    EXPECT_EQ(image.buffer.rowStep, rowStep);
    EXPECT_EQ(image.buffer.diagonalStep, pixelStep + rowStep);
    EXPECT_EQ(image.Bounds(), PixelRect(3, 7, 3 + width, 9));
    EXPECT_TRUE(image.buffer.ownsData);
    EXPECT_NE(image.Data(), nullptr);
}

// Rows are padded to a multiple of four bytes: 5 RGB bytes per pixel row give 15 bytes, padded to
// 16; 5 RGB shorts give 30 bytes, padded to 32, which is 16 samples; 5 mask bytes give 8. A
// zero-width image has zero row bytes but still a non-null Data().
TEST(Image, AllocationPadsRowsToFourBytes)
{
    ExpectGeometry<unsigned char>(Rgb, 5, 16, 3, 16);
    ExpectGeometry<unsigned char>(Rgba, 5, 20, 4, 20);
    ExpectGeometry<unsigned short>(Rgb, 5, 32, 3, 16);
    ExpectGeometry<float>(Rgba, 5, 80, 4, 20);
    ExpectGeometry<unsigned char>(SingleChannelImage<unsigned char>::MaskLayout(), 5, 8, 1, 8);
    ExpectGeometry<unsigned char>(Rgb, 0, 0, 3, 0);
}

TEST(Image, AllocationFailureThrows)
{
    // One row of 2^28 RGBA floats needs 2^32 bytes, and 2^20 by 2^30 pixels far more; both must
    // end in std::bad_alloc.
    EXPECT_THROW(Image<float>(Rgba, PixelRect(0, 0, 1 << 28, 1)), std::bad_alloc);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_THROW(Image<float>(Rgba, PixelRect(0, 0, 1 << 20, 1 << 30)), std::bad_alloc);
#endif
}

// Address takes absolute coordinates, so the view and its parent agree at (29, 39). The view's
// Data() is its top-left pixel: 20 rows of 300 bytes plus 10 pixels of 3 bytes, an offset of 6030.
TEST(Image, ViewAddressesItsParentAndOwnsNothing)
{
    Image<unsigned char> parent(Rgb, PixelRect(0, 0, 100, 100));
    ASSERT_EQ(parent.rowStep, 300);
    {
        const Image<unsigned char> view(parent, PixelRect(10, 20, 30, 40));
        EXPECT_EQ(view.Data(), parent.Data() + 20 * 300 + 10 * 3);
        EXPECT_EQ(view.Address(29, 39), parent.Address(29, 39));
        EXPECT_EQ(view.Bounds(), PixelRect(10, 20, 30, 40));
        EXPECT_FALSE(view.buffer.ownsData);
        EXPECT_EQ(view.rowStep, 300);
        EXPECT_EQ(view.pixelStep, 3);
        EXPECT_EQ(view.buffer.pixelBytes, 3);

        // A view of a view still addresses the parent's block directly, and keeps the parent's
        // three samples per pixel.
        const Image<unsigned char> inner(view, PixelRect(15, 25, 16, 26));
        EXPECT_EQ(inner.Data(), parent.Address(15, 25));
        EXPECT_EQ(inner.Layout().samplesPerPixel, 3);
    }
    parent.Address(10, 20)[0] = 1; // the views are gone and the block is still there
    EXPECT_EQ(parent.Address(10, 20)[0], 1);
}

TEST(Image, MaskLayoutAndExtraSample)
{
    // Three unsigned shorts are 6 bytes, padded to 8, so the row step is 4 samples.
    const SingleChannelImage<unsigned short> mask(PixelRect(0, 0, 3, 2));
    const PixelLayout layout = mask.Layout();
    EXPECT_EQ(layout.layoutCode, 666);
    EXPECT_EQ(layout.channels, 1);
    EXPECT_FALSE(layout.hasAlpha);
    EXPECT_EQ(layout.alphaKind, 1);
    EXPECT_EQ(layout.alphaPosition, 1);
    EXPECT_EQ(layout.samplesPerPixel, 1);
    EXPECT_EQ(mask.rowStep, 4);
    EXPECT_EQ(mask.extraSample, 0);
}

// With alpha first, Alpha() is sample 0 and Color(k) is sample k + 1, so Color(2) lands at index
// 3; with alpha last, Alpha() is sample 3.
TEST(Pixel, SamplePositionsFollowTheAlphaPosition)
{
    Pixel<float> alphaFirst(PixelLayout::Make(0, 3, true, 1, 0));
    alphaFirst.Color(0) = 0.1f;
    alphaFirst.Color(2) = 0.3f;
    alphaFirst.Alpha() = 0.9f;
    EXPECT_EQ(alphaFirst[0], 0.9f);
    EXPECT_EQ(alphaFirst[1], 0.1f);
    EXPECT_EQ(alphaFirst[3], 0.3f);

    Pixel<float> alphaLast(Rgba);
    alphaLast.Color(0) = 0.1f;
    alphaLast.Alpha() = 0.9f;
    EXPECT_EQ(alphaLast[0], 0.1f);
    EXPECT_EQ(alphaLast[3], 0.9f);
}

// Copy-constructing a pixel that holds its own samples gives a second, separate store; assigning
// from a pixel that points into an image makes the target point there too, so its writes reach the
// image.
TEST(Pixel, CopiesKeepFreeStandingPixelsApart)
{
    Pixel<float> own(Rgb);
    own[0] = 0.5f;
    Pixel<float> copy = own;
    copy[0] = 0.25f;
    EXPECT_TRUE(copy.UsesOwnStorage());
    EXPECT_EQ(own[0], 0.5f);
    EXPECT_EQ(copy[0], 0.25f);

    Image<float> image(Rgb, PixelRect(0, 0, 1, 1));
    Pixel<float> inImage(Rgb);
    inImage.PointAt(image.Data());
    Pixel<float> alias(Rgb);
    alias = inImage;
    alias[1] = 0.75f;
    EXPECT_EQ(image.Data()[1], 0.75f);
}

} // namespace
