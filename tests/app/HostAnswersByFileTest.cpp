/*
 * Writes one smooth 21 x 13 RGB picture as an 8-bit TIFF, a 16-bit TIFF and a JPEG, each tagged
 * with a linear-response profile on sRGB's primaries, and runs the same StandaloneHostAdapter
 * checks on every file through a parameterised fixture. SetUp writes the file, hands the adapter
 * that single path and an empty monitor profile. Each test then loads image 0 and checks geometry,
 * source tiles that cross the image edge, resampling of the 8-bit working source, the padded
 * result buffer, and conversion to monitor colours.
 */
#include "app/StandaloneHostAdapter.h"
#include "core/image/ResampleKernelType.h"
#include "platform/ImageIO.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/TestBuffer.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The same picture in each kind of file the program reads. Odd width, so rows are padded.
constexpr int Width = 21;
constexpr int Height = 13;

// Smooth, so that the JPEG codec keeps every sample within a few levels.
int Sample8(int x, int y, int c)
{
    // Every value stays within 0..255: at (0, 0) the samples are 40, 200, 90, and at (20, 12) they
    // are 200, 92, 230.
    const int samples[3] = {40 + 8 * x, 200 - 9 * y, 90 + 4 * x + 5 * y};
    return samples[c];
}

enum class Kind
{
    Tiff8,
    Tiff16,
    Jpeg
};

struct FileCase
{
    const char* name;
    Kind kind;
    int bytesPerChannel;
    // Zero for the TIFFs, so their samples must match exactly.
    int tolerance; // of decoded samples: JPEG is lossy
};

// The name is also the expected document name, and the 16-bit TIFF's bytesPerChannel of 2 sets the
// tile and result sample size.
const FileCase Files[] = {
    {"eight.tif", Kind::Tiff8, 1, 0},
    {"sixteen.tif", Kind::Tiff16, 2, 0},
    {"DSC_0007.jpg", Kind::Jpeg, 1, 2},
};

// sRGB's primaries with linear response: on an sRGB monitor, sample v shows as the sRGB
// encoding of v / 255.
QByteArray LinearSrgbProfile()
{
    // The six numbers are the x, y chromaticities of red, green and blue.
    return LinearRgbProfile({0.64, 0.33, 0.30, 0.60, 0.15, 0.06});
}

int SrgbEncoded(int v)
{
    const double x = v / 255.0;
    // Example: v = 128 gives x = 0.50196, encoded 0.7367, so 188.
    const double encoded = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return int(std::lround(encoded * 255));
}

// A 16-bit file sample v is held as floor((v x 32768 + 32768) / 65535); the 16-bit file stores
// each 8-bit sample times 257.
int HeldSample(const FileCase& file, int x, int y, int c)
{
    // long long because 255 x 257 x 32768 + 32768 exceeds int. Example: v = 200 is stored as 51400
    // and held as 25700.
    const long long v = Sample8(x, y, c);
    return file.kind == Kind::Tiff16 ? int((v * 257 * 32768 + 32768) / 65535) : int(v);
}

class HostAnswersByFile : public ::testing::TestWithParam<FileCase>
{
protected:
    void SetUp() override
    {
        const QString path = velarix::test::HomeFile(file.name);
        const auto sample = [](int x, int y, int c) { return uint16_t(Sample8(x, y, c)); };
        // Times 257 maps 8-bit 255 to 65535, so the 16-bit file holds the same picture.
        const auto sample16 = [](int x, int y, int c) { return uint16_t(Sample8(x, y, c) * 257); };
        if (file.kind == Kind::Jpeg)
            WriteRgbJpeg(path, Width, Height, sample, LinearSrgbProfile());
        else if (file.kind == Kind::Tiff8)
            WriteRgbTiff(path, Width, Height, 8, sample, LinearSrgbProfile());
        else
            WriteRgbTiff(path, Width, Height, 16, sample16, LinearSrgbProfile());
        adapter.SetFiles({path});
        // The monitor-colour test below expects plain sRGB encoding from this empty profile.
        adapter.SetMonitorProfileProvider(std::make_shared<FixedMonitorProfile>(QByteArray()));
    }

    void ExpectNear(int actual, int expected, int tolerance, int x, int y, int c)
    {
        EXPECT_LE(std::abs(actual - expected), tolerance) << file.name << " at " << x << "," << y << "," << c;
    }

    // Filled from GetParam when the fixture is constructed, before SetUp reads it.
    const FileCase file = GetParam();
    StandaloneHostAdapter adapter;
};

TEST_P(HostAnswersByFile, GeometryLayoutAndName)
{
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    EXPECT_EQ(adapter.GetBytesPerChannel(), file.bytesPerChannel);
    const PixelRect expected(0, 0, Width, Height);
    PixelRect bounds;
    EXPECT_EQ(adapter.GetImageBounds(bounds), expected);
    adapter.GetSelectionBounds(bounds);
    EXPECT_EQ(bounds, expected);
    adapter.GetFilterBounds(bounds);
    EXPECT_EQ(bounds, expected);
    PixelLayout layout;
    adapter.GetPixelLayout(layout);
    EXPECT_EQ(layout.layoutCode, 0);
    EXPECT_EQ(layout.channels, 3);
    EXPECT_FALSE(layout.hasAlpha);
    EXPECT_EQ(layout.samplesPerPixel, 3);
    EXPECT_EQ(adapter.GetDocumentName(), file.name);
}

TEST_P(HostAnswersByFile, SourcePixelsKeepTheFilesDepthInsideTheImageOnly)
{
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    // The tile spans x 17..23 and y 9..14, so columns 21..23 and rows 13..14 lie outside the 21 x
    // 13 image. Every byte is preset to 0x5A, so a 16-bit sample reads 0x5A5A.
    TestBuffer tile(PixelRect(17, 9, 24, 15), file.bytesPerChannel, 3, 0x5A);
    const int preset = file.bytesPerChannel == 1 ? 0x5A : 0x5A5A;
    EXPECT_EQ(adapter.GetSourcePixels(&tile.header), 0);
    for (int y = 9; y < 15; ++y)
        for (int x = 17; x < 24; ++x)
            for (int c = 0; c < 3; ++c) {
                // Samples outside the image must keep the preset exactly; samples inside are
                // compared with the held value within the file's tolerance.
                const bool inside = x < Width && y < Height;
                ExpectNear(tile.Sample(x, y, c), inside ? HeldSample(file, x, y, c) : preset,
                           inside ? file.tolerance : 0, x, y, c);
            }
}

TEST_P(HostAnswersByFile, WorkingSourceFeedsTheScaledAndPreviewPixels)
{
    // The working source is 8-bit even for the 16-bit file, so it is compared with Sample8 rather
    // than HeldSample.
    ASSERT_TRUE(adapter.LoadImageAt(0, true));
    const Image<unsigned char>& working = *adapter.WorkingSource();
    ASSERT_EQ(working.buffer.bytesPerChannel, 1);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c)
                ExpectNear(working.Address(x, y)[c], Sample8(x, y, c), file.tolerance, x, y, c);

    // Both resample the working source with the triangle kernel; without pyramid the preview
    // reads the working source too.
    const PixelRect request(0, 0, 7, 5);
    // The reference is built by the same Resample call, so scaled and preview rows must match it
    // byte for byte.
    Image<unsigned char> expected(working.Layout(), request);
    expected.Resample(working, working.Bounds(), request, ResampleKernel::Triangle);
    TestBuffer scaled(request, 1, 3, 0x77);
    EXPECT_EQ(adapter.GetScaledSourcePixels(&scaled.header, 7, 5, 1), 0);
    // Drops the pyramid so the preview call reads the working source.
    adapter.DestroyImagePyramid();
    Image<unsigned char> preview(working.Layout(), request);
    EXPECT_EQ(adapter.GetPreviewSourcePixels(&preview, 7, 5, 1), 0);
    for (int y = 0; y < 5; ++y) {
        // 21 bytes is one row of 7 pixels x 3 channels.
        EXPECT_EQ(std::memcmp(scaled.At(0, y), expected.Address(0, y), 21), 0) << file.name << " row " << y;
        EXPECT_EQ(std::memcmp(preview.Address(0, y), expected.Address(0, y), 21), 0) << file.name << " row " << y;
    }
}

TEST_P(HostAnswersByFile, ResultTilesGoIntoABufferOfTheFilesGeometry)
{
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    // The tile runs past the right and bottom edges. The result buffer must still take the file's
    // bounds, not the tile's.
    TestBuffer tile(PixelRect(10, 5, 30, 20), file.bytesPerChannel, 3, 0x33);
    EXPECT_EQ(adapter.PutResultPixels(&tile.header), 0);
    const std::shared_ptr<QMImageBuffer> result = adapter.ImageFile()->result;
    ASSERT_NE(result, nullptr);
    const int pixelBytes = 3 * file.bytesPerChannel;
    EXPECT_EQ(result->bounds, PixelRect(0, 0, Width, Height));
    EXPECT_EQ(result->bytesPerChannel, file.bytesPerChannel);
    EXPECT_EQ(result->samplesPerPixel, 3);
    EXPECT_EQ(result->pixelBytes, pixelBytes);
    // Rows are padded to a multiple of 4 bytes: 21 x 3 = 63 becomes 64, and 21 x 6 = 126 becomes
    // 128.
    EXPECT_EQ(result->rowBytes, (Width * pixelBytes + 3) / 4 * 4);
    const auto* last = static_cast<const unsigned char*>(result->data) + (Height - 1) * result->rowBytes;
    // The last byte of the bottom-right pixel and the tile's first column on the bottom row both
    // prove the clipped tile reached the last row.
    EXPECT_EQ(last[(Width - 1) * pixelBytes + pixelBytes - 1], 0x33) << file.name;
    EXPECT_EQ(last[10 * pixelBytes], 0x33) << file.name;
}

TEST_P(HostAnswersByFile, MonitorColoursAreConvertedFromTheEmbeddedProfile)
{
    ASSERT_TRUE(adapter.LoadImageAt(0, true));
    Image<unsigned char>& working = *adapter.WorkingSource();
    // Conversion works in place, so the original samples are copied row by row, skipping row
    // padding.
    Image<unsigned char> before(working.Layout(), working.Bounds());
    for (int y = 0; y < Height; ++y)
        std::memcpy(before.Address(0, y), working.Address(0, y), Width * 3);
    adapter.ConvertToMonitorColors(working, nullptr);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c)
                ExpectNear(working.Address(x, y)[c], SrgbEncoded(before.Address(x, y)[c]), 1, x, y, c);
}

// Gives readable test names such as Files/HostAnswersByFile.GeometryLayoutAndName/Tiff16.
std::string KindName(const ::testing::TestParamInfo<FileCase>& info)
{
    switch (info.param.kind) {
    case Kind::Tiff8:
        return "Tiff8";
    case Kind::Tiff16:
        return "Tiff16";
    default:
        return "Jpeg";
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostAnswersByFile, ::testing::ValuesIn(Files), KindName);

} // namespace
