// Files we did not write: Debian's checkit-tiff corpus (valid one-channel TIFFs and malformed
// ones, all refused by us), libjxl-testdata's JPEG variants, and RGB TIFF variants made from our
// own fixture with Debian's tiffcp.
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Installed locations of the two corpora. Each test skips when its folder is absent, so the suite
// still passes without them.
const QString Checkit = "/usr/share/checkit_tiff/";
const QString Jxl = "/usr/share/libjxl-testdata/jxl/";

// Turns a load into one string for table comparisons: the exception's text when the load is
// refused, or "loaded" when it succeeds. An unexpected success then shows as a mismatch rather
// than an abort.
QString LoadMessage(const QString& path)
{
    // A zero retry period, so a file that cannot be read fails at once.
    ImageIO io(std::chrono::milliseconds(0));
    try {
        io.Load(path);
    } catch (const ImageIOException& e) {
        return e.message;
    }
    return "loaded";
}

// The valid one-channel files are all refused with the code-4 text. Of the malformed files, the
// first six give the corrupt text, while the last four are still read far enough to get the same
// code-4 text as the valid ones.
TEST(Corpora, CheckitTiffFilesAreRefused)
{
    if (!QFile::exists(Checkit))
        GTEST_SKIP() << "checkit-tiff is not installed";
    const QString grey = CodeText(4);
    const QString corrupt = CodeText(3);
    const std::vector<std::pair<const char*, QString>> expected = {
        {"tiffs_should_pass/minimal_valid.tiff", grey},
        {"tiffs_should_pass/minimal_valid_12bit.tiff", grey},
        {"tiffs_should_pass/minimal_valid_16bit.tiff", grey},
        {"tiffs_should_pass/minimal_valid_tiled.tiff", grey},
        {"tiffs_should_pass/minimal_valid_with_exif.tiff", grey},
        {"tiffs_should_pass/minimal_valid_with_icc.tiff", grey},
        {"tiffs_should_pass/bigendian/minimal_valid_baseline_BigEndian.tiff", grey},
        {"tiffs_should_fail/minimal_IFD_65355_tags.tif", corrupt},
        {"tiffs_should_fail/minimal_IFD_count_is_zero.tiff", corrupt},
        {"tiffs_should_fail/minimal_IFD_incomplete.tif", corrupt},
        {"tiffs_should_fail/minimal_IFD_points_outside_filesize.tif", corrupt},
        {"tiffs_should_fail/minimal_empty_IFD.tif", corrupt},
        {"tiffs_should_fail/minimal_without_IFD.tif", corrupt},
        {"tiffs_should_fail/minimal_IFD_with_endless_loop.tif", grey},
        {"tiffs_should_fail/minimal_offsets_are_zero.tiff", grey},
        {"tiffs_should_fail/minimal_tag_with_count_2M.tif", grey},
        {"tiffs_should_fail/minimal_tags_in_wrong_order.tif", grey},
    };
    // Streaming the file name marks which table row failed, since one loop covers all of them.
    for (const auto& [file, message] : expected)
        EXPECT_EQ(LoadMessage(Checkit + file), message) << file;
}

TEST(Corpora, JpegVariantsLoadAndGreyIsRefused)
{
    if (!QFile::exists(Jxl))
        GTEST_SKIP() << "libjxl-testdata is not installed";
    // Each subsampling, progressive and interleaving variant must load; an exception from Load
    // fails the test.
    for (const char* file :
         {"flower/flower.png.im_q85_420.jpg", "flower/flower.png.im_q85_420_R13B.jpg",
          "flower/flower.png.im_q85_420_progr.jpg", "flower/flower.png.im_q85_422.jpg",
          "flower/flower.png.im_q85_440.jpg", "flower/flower.png.im_q85_444.jpg",
          "flower/flower.png.im_q85_444_1x2.jpg", "flower/flower.png.im_q85_asymmetric.jpg",
          "flower/flower.png.im_q85_luma_subsample.jpg", "flower/flower.png.im_q85_rgb.jpg",
          "flower/flower.png.im_q85_rgb_subsample_blue.jpg", "flower/flower_small.q85_420_non_interleaved.jpg",
          "flower/flower_small.q85_444_partially_interleaved.jpg"}) {
        // Loads, decoded like libjpeg's own defaults.
        const QString path = Jxl + file;
        ImageIO io(std::chrono::milliseconds(0));
        io.Load(path);
        uint32_t width = 0;
        const std::vector<unsigned char> direct = DecodeJpeg(path, &width);
        // One pixel is compared, at the middle column of row 7. For a width of 100, x is 50, and
        // channel 0 sits at (7 * 100 + 50) * 3 = 2250 in the directly decoded buffer.
        const int x = int(width / 2);
        const int y = 7;
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Sample(*io.image, x, y, c), direct[(size_t(y) * width + x) * 3 + c]) << file;
    }
    // The greyscale variant of the same picture gets the code-4 text, like one-channel TIFFs.
    EXPECT_EQ(LoadMessage(Jxl + "flower/flower.png.im_q85_gray.jpg"), CodeText(4));
}

TEST(Corpora, TinyJpegWithExifAndXmpSavesItsMetadata)
{
    // The file's own presence is checked, because the test needs nothing else from the corpus.
    const QString source = Jxl + "jpeg_reconstruction/1x1_exif_xmp.jpg";
    if (!QFile::exists(source))
        GTEST_SKIP() << "libjxl-testdata is not installed";
    // The file is copied into a temporary folder because the test saves over the copy.
    QTemporaryDir dir;
    const QString path = dir.filePath("one.jpg");
    ASSERT_TRUE(QFile::copy(source, path));
    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    EXPECT_EQ(io.image->bounds, PixelRect(0, 0, 1, 1));
    // At least two metadata keys must come through the load.
    EXPECT_GT(io.metadata.count(), 1);
    const std::string instance = io.metadata["Xmp.xmpMM.InstanceID"].toString();
    // Save writes io.result, so the loaded pixels are handed over unchanged. The XMP instance ID
    // must survive the round trip, while the creator tool must read the fixed name checked below.
    io.result = CopyOfBuffer(*io.image);
    io.Save(path);
    ImageIO again(std::chrono::milliseconds(0));
    again.Load(path);
    EXPECT_EQ(again.metadata["Xmp.xmpMM.InstanceID"].toString(), instance);
    EXPECT_EQ(again.metadata["Xmp.xmp.CreatorTool"].toString(), "Quillmark Velarix 3");
}

TEST(Corpora, TiffVariantsMadeWithTiffcpLoadAndSave)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.tif");
    TiffFixture fixture;
    // 37 by 23 is not a multiple of the 16-pixel tiles asked of tiffcp, so the tiled variant has
    // partly filled edge tiles.
    fixture.width = 37;
    fixture.height = 23;
    WriteTiffFixture(source, fixture);
    // The flag says whether a variant keeps the fixture's samples exactly. JPEG in TIFF does not,
    // so its pixels are checked only after saving.
    const std::vector<std::pair<QStringList, bool>> variants = {
        {{"-t", "-w", "16", "-l", "16"}, true}, // tiled
        {{"-p", "separate"}, true},             // one plane per channel
        {{"-c", "lzw:2"}, true},                // LZW with horizontal predictor
        {{"-c", "zip:2", "-B"}, true},          // Deflate with predictor, big-endian
        {{"-c", "jpeg", "-r", "16"}, false},    // JPEG in TIFF
    };
    int n = 0;
    for (const auto& [options, lossless] : variants) {
        const QString path = dir.filePath(QString("variant%1.tif").arg(n++));
        QProcess tiffcp;
        // The options come first, then the input and output paths. A process that fails to finish
        // or exits nonzero is taken to mean tiffcp is absent, and the rest of the test is skipped.
        tiffcp.start("tiffcp", QStringList(options) << source << path);
        if (!tiffcp.waitForFinished() || tiffcp.exitCode() != 0)
            GTEST_SKIP() << "tiffcp is not installed";
        ImageIO io(std::chrono::milliseconds(0));
        io.Load(path);
        ASSERT_EQ(io.image->bounds, PixelRect(0, 0, 37, 23));
        if (lossless) {
            for (int y = 0; y < 23; ++y)
                for (int x = 0; x < 37; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(Sample(*io.image, x, y, c), FixtureSample(x, y, c, 8))
                            << options.join(' ').toStdString();
        }
        // The loaded image is saved over the variant and read back with libtiff alone. The saved
        // samples must equal the loaded ones exactly, the JPEG variant's included.
        io.result = CopyOfBuffer(*io.image);
        io.Save(path);
        const TiffContent saved = ReadTiffContent(path);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(saved.samples[(y * 37 + x) * 3 + c], Sample(*io.image, x, y, c));
    }
}
} // namespace
