/*
 * Tests how the standalone adapter exchanges pixels with a filter: selection masks, source tiles
 * copied from a loaded TIFF, result tiles gathered into one buffer, progress reaching the main
 * window, and preview and scaled fetches. Each test writes a TIFF under the test home from a known
 * sample function, then loads it through SetFiles and LoadImageAt. It fills a TestBuffer or an
 * Image through the adapter and checks it against that function, or against a resample computed
 * here from the same source. The preview tests load with the second argument true, then wait until
 * the pyramid reports ready levels before they fetch.
 */
#include "app/ApplicationMain.h"
#include "app/StandaloneHostAdapter.h"
#include "app/Velarix3MainWindow.h"
#include "core/image/ResampleKernelType.h"
#include "platform/ImageIO.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/TestBuffer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QLabel>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using velarix::test::HomeFile;

// Expected 8-bit samples are recomputed from position rather than stored, e.g. (1, 2, 1) gives (7
// + 6 + 50) % 256 = 63.
int Sample8(int x, int y, int c)
{
    return (x * 7 + y * 3 + c * 50) % 256;
}

class HostPixelExchangeTest : public ::testing::Test
{
protected:
    // The 256 x 192 file is written before every test; eightBit is already set here because
    // members are initialised before the constructor body runs.
    HostPixelExchangeTest()
    {
        WriteRgbTiff(eightBit, 256, 192, 8, [](int x, int y, int c) { return uint16_t(Sample8(x, y, c)); });
    }

    StandaloneHostAdapter adapter;
    const QString eightBit = HomeFile("pixels.tif");
};

// A full selection is 255 at one byte and 32768 at two, not 65535; a four-byte mask returns -1 and
// leaves the 0xAB fill in place, which reads back as 0xABABABAB.
TEST_F(HostPixelExchangeTest, SelectionMaskIsFullySelectedForOneAndTwoBytesOnly)
{
    struct Case
    {
        int bytesPerChannel;
        int expectedResult;
        unsigned expectedSample;
    };
    for (const Case& c : {Case {1, 0, 255}, Case {2, 0, 32768}, Case {4, -1, 0xABABABABu}}) {
        // 10 x 4 one-sample pixels; 8-bit rows are padded from 10 to 12 bytes.
        TestBuffer mask(PixelRect(3, 5, 13, 9), c.bytesPerChannel, 1, 0xAB);
        // The rectangle passed first does not limit what is filled: every pixel of the mask's own
        // bounds, (3, 5) to (13, 9), is checked.
        EXPECT_EQ(adapter.GetSelectionMask(PixelRect(0, 0, 1, 1), &mask.header), c.expectedResult);
        for (int y = 5; y < 9; ++y)
            for (int x = 3; x < 13; ++x) {
                // Starting from zero means the bytes that memcpy does not copy stay zero for the
                // one- and two-byte cases.
                unsigned value = 0;
                std::memcpy(&value, mask.At(x, y), size_t(c.bytesPerChannel));
                EXPECT_EQ(value, c.expectedSample) << c.bytesPerChannel << " at " << x << "," << y;
            }
        if (c.bytesPerChannel == 1) {
            // Index 10 from the row's first pixel is the first of the two padding bytes, which
            // must keep the fill.
            EXPECT_EQ(mask.At(3, 5)[10], 0xAB) << "row padding is not part of the mask";
        }
    }
    // A destination of zero width (left and right both 4) is answered with 0 rather than an error.
    TestBuffer empty(PixelRect(4, 4, 4, 9), 1, 1, 0);
    EXPECT_EQ(adapter.GetSelectionMask(PixelRect(), &empty.header), 0);
}

// The 10 x 8 tile at (250, 188) overlaps the 256 x 192 image only in its 6 x 4 corner; every
// sample outside it must keep the fill value 9.
TEST_F(HostPixelExchangeTest, SourcePixelsAreCopiedOverTheIntersectionOnly)
{
    adapter.SetFiles({eightBit});
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    TestBuffer tile(PixelRect(250, 188, 260, 196), 1, 3, 9);
    EXPECT_EQ(adapter.GetSourcePixels(&tile.header), 0);
    for (int y = 188; y < 196; ++y)
        for (int x = 250; x < 260; ++x)
            for (int c = 0; c < 3; ++c) {
                const int expected = (x < 256 && y < 192) ? Sample8(x, y, c) : 9;
                ASSERT_EQ(tile.At(x, y)[c], expected) << x << "," << y << "," << c;
            }
}

TEST_F(HostPixelExchangeTest, SixteenBitSourcePixelsKeepTheirDepth)
{
    const QString sixteen = HomeFile("pixels16.tif");
    // Only pixel x == 1 has red and blue at 65535, so each row reads (0,0,0), (65535,0,65535),
    // (0,0,0) in the file.
    WriteRgbTiff(sixteen, 3, 2, 16, [](int x, int, int c) { return uint16_t(x == 1 && c != 1 ? 65535 : 0); });
    adapter.SetFiles({sixteen});
    ASSERT_TRUE(adapter.LoadImageAt(0, false));
    TestBuffer tile(PixelRect(0, 0, 3, 2), 2, 3, 0xFF);
    EXPECT_EQ(adapter.GetSourcePixels(&tile.header), 0);
    const auto* row = reinterpret_cast<const uint16_t*>(tile.At(0, 1));
    // The file's 65535 arrives as 32768 and 0 stays 0, so the 16-bit range is held as 0 to 32768
    // rather than reduced to 8 bits.
    EXPECT_EQ((std::vector<uint16_t>(row, row + 9)), (std::vector<uint16_t> {0, 0, 0, 32768, 0, 32768, 0, 0, 0}));
}

// Tiles are clipped to the loaded 5 x 3 image: the first covers columns 3 and 4 of rows 1 to 3,
// the second lies wholly right of column 4 and adds nothing, and the third writes pixels 0 and 1
// of row 0.
TEST_F(HostPixelExchangeTest, ResultTilesGoIntoOneBufferOfTheLoadedGeometry)
{
    const QString sixteen = HomeFile("result16.tif");
    WriteRgbTiff(sixteen, 5, 3, 16, [](int, int, int) { return uint16_t(0); });
    adapter.SetFiles({sixteen, eightBit});
    ASSERT_TRUE(adapter.LoadImageAt(0, false));

    TestBuffer first(PixelRect(3, 1, 7, 4), 2, 3, 0x11);
    EXPECT_EQ(adapter.PutResultPixels(&first.header), 0);
    TestBuffer outside(PixelRect(5, 0, 9, 3), 2, 3, 0x22);
    EXPECT_EQ(adapter.PutResultPixels(&outside.header), 0);
    TestBuffer second(PixelRect(0, 0, 2, 1), 2, 3, 0x33);
    EXPECT_EQ(adapter.PutResultPixels(&second.header), 0);

    // Each row holds 5 pixels of 6 bytes, so byte offsets are row * 32 + x * 6 + byte.
    const std::shared_ptr<QMImageBuffer> result = adapter.ImageFile()->result;
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->bounds, PixelRect(0, 0, 5, 3));
    EXPECT_EQ(result->bytesPerChannel, 2);
    EXPECT_EQ(result->samplesPerPixel, 3);
    EXPECT_EQ(result->pixelBytes, 6);
    EXPECT_EQ(result->rowBytes, 32); // 30 rounded up to a multiple of 4
    EXPECT_TRUE(result->ownsData);
    const auto* bytes = static_cast<const unsigned char*>(result->data);
    EXPECT_EQ(bytes[0 * 32 + 1 * 6], 0x33);
    EXPECT_EQ(bytes[1 * 32 + 3 * 6 + 5], 0x11);
    EXPECT_EQ(bytes[2 * 32 + 4 * 6], 0x11);

    // Loading another image drops the result buffer, so a result never outlives the image it
    // belongs to.
    ASSERT_TRUE(adapter.LoadImageAt(1, false));
    EXPECT_EQ(adapter.ImageFile()->result, nullptr);
}

TEST_F(HostPixelExchangeTest, ProgressMovesTheCurrentFileBarAndLabel)
{
    Velarix3MainWindow window(&adapter);
    ConnectMainWindow(adapter, window);
    window.SetCurrentFileName("DSC_0042.tif");
    auto* bar = window.findChild<QProgressBar*>("currentFileBar");
    auto* label = window.findChild<QLabel*>("currentFileLabel");
    ASSERT_EQ(bar->maximum(), 100);
    struct Case
    {
        double fraction;
        int value;
        QString label;
    };
    // The bar truncates and the label rounds: 0.999 sets the bar to 99 but the label says 100%.
    for (const Case& c : {Case {0.5, 50, "50% complete processing DSC_0042.tif"},
                          Case {0.999, 99, "100% complete processing DSC_0042.tif"},
                          Case {0.0, 0, "0% complete processing DSC_0042.tif"}}) {
        adapter.ReportProgress(c.fraction);
        EXPECT_EQ(bar->value(), c.value) << c.fraction;
        EXPECT_EQ(label->text(), c.label);
    }
    // With a fresh window, cancelRender sets the abort flag directly, with no question asked.
    EXPECT_FALSE(adapter.IsAbortRequested());
    window.cancelRender();
    EXPECT_TRUE(adapter.IsAbortRequested());
}

// The preview chooses the level and the kernel; the resampling itself belongs to the image core,
// so the expected tiles are resampled here directly from the level the request should use.
class PreviewPixelsTest : public HostPixelExchangeTest
{
protected:
    // Waiting for three ready levels ensures that the level a request should use is there before
    // any preview is fetched.
    void SetUp() override
    {
        adapter.SetFiles({eightBit});
        ASSERT_TRUE(adapter.LoadImageAt(0, true));
        ASSERT_TRUE(velarix::test::WaitUntil([&] { return adapter.Pyramid().ReadyLevels() == 3; }));
    }

    // The tile is a window into an image of the request's size, so the whole source is resampled
    // onto request and only the tile's pixels are kept.
    static std::shared_ptr<Image<unsigned char>> Resampled(const Image<unsigned char>& source, const PixelRect& tile,
                                                           const PixelRect& request, ResampleKernelType kernel)
    {
        auto out = std::make_shared<Image<unsigned char>>(source.Layout(), tile);
        out->Resample(source, source.Bounds(), request, kernel);
        return out;
    }

    // Rows are compared over a's bounds at 3 bytes a pixel; b must cover those bounds.
    static bool SamePixels(const Image<unsigned char>& a, const Image<unsigned char>& b)
    {
        for (int y = a.Bounds().top; y < a.Bounds().bottom; ++y)
            if (std::memcmp(a.Address(a.Bounds().left, y), b.Address(a.Bounds().left, y),
                            size_t(a.Bounds().Width()) * 3) != 0)
                return false;
        return true;
    }

    std::shared_ptr<Image<unsigned char>> Preview(const PixelRect& tile, int width, int height, int method)
    {
        auto out = std::make_shared<Image<unsigned char>>(adapter.WorkingSource()->Layout(), tile);
        // The 0x5A fill makes any pixel the adapter leaves untouched show up as a mismatch.
        std::memset(out->Data(), 0x5A, size_t(out->buffer.rowBytes) * size_t(tile.Height()));
        EXPECT_EQ(adapter.GetPreviewSourcePixels(out.get(), width, height, method), 0);
        return out;
    }
};

TEST_F(PreviewPixelsTest, ReductionReadsTheChosenLevelWithTheTriangleKernel)
{
    // 256 x 192 gives levels of 192, 96 and 48 rows; a 40 x 30 request takes the 64 x 48 level.
    const PixelRect tile(5, 3, 37, 27);
    // Level 2 is the fourth-size level: 256 / 4 = 64 and 192 / 4 = 48, the smallest that still
    // covers a 40 x 30 request.
    const auto& level = *adapter.Pyramid().LevelAt(2);
    ASSERT_EQ(level.Bounds(), PixelRect(0, 0, 64, 48));
    const auto expected = Resampled(level, tile, PixelRect(0, 0, 40, 30), ResampleKernel::Triangle);
    // These two checks make the comparison discriminating: both the nearest kernel and the
    // full-size source must give other pixels than the expected tile.
    ASSERT_FALSE(SamePixels(*expected, *Resampled(level, tile, PixelRect(0, 0, 40, 30), ResampleKernel::Nearest)));
    ASSERT_FALSE(SamePixels(
        *expected, *Resampled(*adapter.WorkingSource(), tile, PixelRect(0, 0, 40, 30), ResampleKernel::Triangle)));
    EXPECT_TRUE(SamePixels(*Preview(tile, 40, 30, 1), *expected));

    // Method 2 widens Lanczos-2 with the reduction.
    EXPECT_TRUE(SamePixels(*Preview(tile, 40, 30, 2),
                           *Resampled(level, tile, PixelRect(0, 0, 40, 30), ResampleKernel::WideLanczos)));
}

TEST_F(PreviewPixelsTest, EnlargementTakesTheNearestPixelOfTheWorkingSource)
{
    // Twice the size: destination pixel x maps to source pixel x / 2.
    const PixelRect tile(100, 50, 140, 70);
    // 512 x 384 doubles 256 x 192, so the working source is read at the nearest pixel rather than
    // from a pyramid level.
    const auto preview = Preview(tile, 512, 384, 1);
    for (int y = 50; y < 70; ++y)
        for (int x = 100; x < 140; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(preview->Address(x, y)[c], Sample8(x / 2, y / 2, c)) << x << "," << y << "," << c;
}

TEST_F(PreviewPixelsTest, WithoutPyramidTheWorkingSourceIsRead)
{
    // Without a pyramid, the same reduction must come from the full working source with the
    // Triangle kernel.
    adapter.DestroyImagePyramid();
    const PixelRect tile(0, 0, 40, 30);
    EXPECT_TRUE(SamePixels(*Preview(tile, 40, 30, 1), *Resampled(*adapter.WorkingSource(), tile,
                                                                 PixelRect(0, 0, 40, 30), ResampleKernel::Triangle)));
}

TEST_F(PreviewPixelsTest, NothingUndefinedComesBack)
{
    // An empty destination is answered at once; an unknown method or a request of no size
    // resamples nothing and gives black.
    Image<unsigned char> empty(adapter.WorkingSource()->Layout(), PixelRect(3, 3, 3, 8));
    EXPECT_EQ(adapter.GetPreviewSourcePixels(&empty, 40, 30, 1), 0);
    // Method 7 is not a known method and a width of 0 is a request of no size; both must overwrite
    // the 0x5A fill with black at the tile's corners.
    for (const auto& [width, method] : {std::pair {40, 7}, std::pair {0, 1}}) {
        const auto preview = Preview(PixelRect(0, 0, 8, 6), width, 30, method);
        EXPECT_EQ(preview->Address(0, 0)[0], 0) << width << " " << method;
        EXPECT_EQ(preview->Address(7, 5)[2], 0) << width << " " << method;
    }
}

// At the image's own size ("1:1") both preview fetches hand over the photo's own levels: a ramp
// through every level, from an 8-bit file and from a 16-bit one whose samples (level * 257) reduce
// to the same levels, fetched into a part of the image as the preview asks for its visible part.
TEST_F(HostPixelExchangeTest, PreviewFetchesAtTheImagesOwnSizeKeepEveryLevel)
{
    const auto level = [](int x, int y, int c) { return (x + y + 85 * c) % 256; };
    // The part reaches the image's right and bottom edges but not its top-left, so any offset
    // between tile and image coordinates would show.
    const PixelRect part(3, 5, 256, 64);
    for (const int bits : {8, 16}) {
        SCOPED_TRACE(testing::Message() << bits << "-bit file");
        const QString ramp = HomeFile(QString("ramp%1.tif").arg(bits));
        // 16-bit samples are level * 257, e.g. 200 becomes 51400, which must come back as 200.
        const int scale = bits == 8 ? 1 : 257;
        WriteRgbTiff(ramp, 256, 64, bits, [&](int x, int y, int c) { return uint16_t(level(x, y, c) * scale); });
        adapter.SetFiles({ramp});
        ASSERT_TRUE(adapter.LoadImageAt(0, true));
        // Only the first ready level is awaited; at the image's own size no reduced level should
        // be needed.
        ASSERT_TRUE(velarix::test::WaitUntil([&] { return adapter.Pyramid().ReadyLevels() > 0; }));

        Image<unsigned char> preview(adapter.WorkingSource()->Layout(), part);
        EXPECT_EQ(adapter.GetPreviewSourcePixels(&preview, 256, 64, 1), 0);
        TestBuffer scaled(part, 1, 3, 0x77);
        // The scaled fetch fills a plain TestBuffer header, whereas the preview fetch fills an
        // Image.
        EXPECT_EQ(adapter.GetScaledSourcePixels(&scaled.header, 256, 64, 1), 0);
        int previewWrong = 0;
        int scaledWrong = 0;
        for (int y = part.top; y < part.bottom; ++y) {
            for (int x = part.left; x < part.right; ++x) {
                for (int c = 0; c < 3; ++c) {
                    previewWrong += preview.Address(x, y)[c] != level(x, y, c);
                    scaledWrong += scaled.Sample(x, y, c) != level(x, y, c);
                }
            }
        }
        EXPECT_EQ(previewWrong, 0);
        EXPECT_EQ(scaledWrong, 0);
    }
}

// The expected pixels are resampled from the 8-bit working copy, not from the 16-bit file, so the
// scaled fetch must read that same copy.
TEST_F(HostPixelExchangeTest, ScaledSourceOfASixteenBitFileIsResampledFromTheEightBitWorkingSource)
{
    const QString sixteen = HomeFile("scaled16.tif");
    WriteRgbTiff(sixteen, 9, 7, 16,
                 [](int x, int y, int c) { return uint16_t((x * 5003 + y * 7001 + c * 999) % 65536); });
    adapter.SetFiles({sixteen});
    ASSERT_TRUE(adapter.LoadImageAt(0, true));
    const Image<unsigned char>& working = *adapter.WorkingSource();
    // The working source holds one byte a channel even though the file has two.
    ASSERT_EQ(working.buffer.bytesPerChannel, 1);
    Image<unsigned char> expected(working.Layout(), PixelRect(0, 0, 5, 4));
    expected.Resample(working, working.Bounds(), PixelRect(0, 0, 5, 4), ResampleKernel::Triangle);

    TestBuffer destination(PixelRect(0, 0, 5, 4), 1, 3, 0x77);
    EXPECT_EQ(adapter.GetScaledSourcePixels(&destination.header, 5, 4, 1), 0);
    // 15 bytes is one row of 5 pixels at 3 bytes each.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(destination.At(0, y), expected.Address(0, y), 15), 0) << "row " << y;
}

} // namespace
