/*
 * Checks that a TIFF survives a load and a save. For each bit depth and compression, a fixture
 * with an ICC profile, resolution and descriptive tags, plus metadata added with exiv2, is loaded
 * and checked, saved over itself, and then read back with libtiff and exiv2 and loaded once more.
 * A second test writes every 16-bit value into a file of several strips and checks the load's
 * scaling of each value. Expected16 gives the loaded value of a 16-bit file value, and both tests
 * compare against it.
 */
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// One kind of file: the bits and compression of the fixture, the compression the save must write,
// and whether the fixture's samples load exactly. For the case marked not lossless, the checks go
// by the loaded buffer instead.
struct RoundTripCase
{
    const char* name;
    uint16_t bits;
    uint16_t compression;
    uint16_t savedCompression;
    bool lossless;
};

class TiffRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

// floor((v * 32768 + 32768) / 65535), worked in 64-bit so no term can wrap.
uint32_t Expected16(uint32_t v)
{
    // For example, v = 0 gives 0, v = 32767 gives 1073741824 / 65535 = 16384, and v = 65535 gives
    // 32768.
    return uint32_t((uint64_t(v) * 32768 + 32768) / 65535);
}

// Returns "<missing>" for a key absent from exif; otherwise returns exiv2's text for its value.
std::string ExifText(const Exiv2::ExifData& exif, const char* key)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? std::string("<missing>") : found->toString();
}

TEST_P(TiffRoundTrip, KeepsPixelsCompressionResolutionProfileAndMetadata)
{
    const RoundTripCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    TiffFixture fixture;
    fixture.bits = c.bits;
    fixture.compression = c.compression;
    // JPEG compression is written as YCbCr; every other compression is written as RGB.
    fixture.photometric = c.compression == COMPRESSION_JPEG ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB;
    fixture.width = 19;
    fixture.height = 11;
    fixture.icc = IccFixture();
    fixture.descriptiveTags = true;
    WriteTiffFixture(path, fixture);
    AddMetadataFixture(path);

    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    ASSERT_TRUE(io.image);
    const QMImageBuffer& image = *io.image;
    EXPECT_EQ(image.bounds, PixelRect(0, 0, 19, 11));
    EXPECT_EQ(image.bytesPerChannel, c.bits / 8);
    EXPECT_EQ(image.samplesPerPixel, 3);
    // Rows of the loaded buffer are padded to a multiple of 4 bytes.
    EXPECT_EQ(image.rowBytes % 4, 0);
    EXPECT_EQ(io.compression, c.compression);
    EXPECT_EQ(io.resolutionX, 300.0);
    EXPECT_EQ(io.resolutionY, 150.0);
    EXPECT_EQ(io.fileName, "photo.tif");
    ASSERT_EQ(io.profileSize, IccFixture().size());
    EXPECT_TRUE(std::equal(io.profile.get(), io.profile.get() + io.profileSize, IccFixture().begin()));
    // Only lossless files are compared with the fixture: 8-bit samples as written, 16-bit samples
    // through Expected16.
    if (c.lossless)
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 19; ++x)
                for (int s = 0; s < 3; ++s) {
                    const uint32_t v = FixtureSample(x, y, s, c.bits);
                    ASSERT_EQ(Sample(image, x, y, s), c.bits == 8 ? v : Expected16(v)) << x << "," << y;
                }

    // Save takes the buffer from result, which must be empty afterwards.
    io.result = CopyOfBuffer(image);
    io.Save(path);
    EXPECT_FALSE(io.result);

    const TiffContent saved = ReadTiffContent(path);
    EXPECT_EQ(saved.directories, 1);
    // PackBits, old Deflate and JPEG sources are expected back as LZW; the other compressions are
    // kept.
    EXPECT_EQ(saved.compression, c.savedCompression);
    EXPECT_EQ(saved.bits, c.bits);
    EXPECT_EQ(saved.resolutionX, 300.0f);
    EXPECT_EQ(saved.resolutionY, 150.0f);
    EXPECT_EQ(saved.resolutionUnit, RESUNIT_INCH);
    EXPECT_EQ(saved.icc, IccFixture());
    ASSERT_EQ(saved.samples.size(), size_t(19 * 11 * 3));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            for (int s = 0; s < 3; ++s) {
                const uint32_t got = saved.samples[(y * 19 + x) * 3 + s];
                // JPEG samples are checked against the loaded buffer. 16-bit samples may come back
                // one off the fixture, because the load scaled them down to at most 32768.
                if (!c.lossless)
                    ASSERT_EQ(got, Sample(image, x, y, s));
                else if (c.bits == 8)
                    ASSERT_EQ(got, FixtureSample(x, y, s, 8));
                else
                    ASSERT_LE(std::abs(int(got) - int(FixtureSample(x, y, s, 16))), 1) << x << "," << y;
            }

    // Every piece of metadata added before the load, whether Exif, IPTC or XMP, must be found in
    // the saved file.
    auto meta = Exiv2::ImageFactory::open(path.toStdString());
    meta->readMetadata();
    const Exiv2::ExifData& exif = meta->exifData();
    EXPECT_EQ(ExifText(exif, "Exif.Image.Make"), "Maker");
    EXPECT_EQ(ExifText(exif, "Exif.Image.Model"), "Model 7");
    EXPECT_EQ(ExifText(exif, "Exif.Image.DateTime"), "2020:01:02 03:04:05");
    EXPECT_EQ(ExifText(exif, "Exif.Image.Artist"), "Ann Artist");
    EXPECT_EQ(ExifText(exif, "Exif.Image.Copyright"), "(c) Ann");
    EXPECT_EQ(ExifText(exif, "Exif.Image.ImageDescription"), "A test picture");
    EXPECT_EQ(ExifText(exif, "Exif.Image.Software"), "Fixture Maker");
    EXPECT_NE(ExifText(exif, "Exif.Image.ImageResources"), "<missing>");
    EXPECT_EQ(ExifText(exif, "Exif.Photo.ExposureTime"), "1/250");
    EXPECT_EQ(ExifText(exif, "Exif.GPSInfo.GPSLatitude"), "47/1 30/1 0/1");
    EXPECT_EQ(meta->iptcData()["Iptc.Application2.Caption"].toString(), "An IPTC caption");
    EXPECT_EQ(meta->xmpData()["Xmp.dc.title"].toString(), "lang=\"x-default\" An XMP title");
    EXPECT_EQ(meta->xmpData()["Xmp.xmp.CreatorTool"].toString(), "Quillmark Velarix 3");

    // Loaded again, the saved file gives the pixels that were saved.
    ImageIO again(std::chrono::milliseconds(0));
    again.Load(path);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 19; ++x)
            for (int s = 0; s < 3; ++s)
                ASSERT_EQ(Sample(*again.image, x, y, s), Sample(image, x, y, s));
}

// Every 16-bit file value, in strips that the load shares among its threads, loads as
// floor((v * 32768 + 32768) / 65535).
TEST(TiffLoad, EverySixteenBitValueIsScaledByTheFormula)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("every.tif");
    // 1024 pixels by 64 rows hold 1024 * 64 * 3 = 196608 samples, so each value from 0 to 65535
    // occurs three times; 4 rows per strip make 16 strips.
    const uint32_t width = 1024;
    const uint32_t height = 64;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(4));
    std::vector<uint16_t> row(width * 3);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t i = 0; i < width * 3; ++i)
            row[i] = uint16_t((y * width * 3 + i) % 65536);
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    }
    TIFFClose(tif);

    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < 3; ++c) {
                // The running count wraps at 65536, so pixel 0 of row 22 holds (22 * 3072) % 65536
                // = 1536.
                const uint32_t v = ((y * width + x) * 3 + c) % 65536;
                ASSERT_EQ(Sample(*io.image, int(x), int(y), int(c)), Expected16(v)) << v;
            }
}

// Cases pair each source compression with the compression the saved file must carry; JPEG is the
// only source whose pixels are not compared with the fixture.
INSTANTIATE_TEST_SUITE_P(
    Compressions, TiffRoundTrip,
    ::testing::Values(RoundTripCase {"None8", 8, COMPRESSION_NONE, COMPRESSION_NONE, true},
                      RoundTripCase {"Lzw8", 8, COMPRESSION_LZW, COMPRESSION_LZW, true},
                      RoundTripCase {"Deflate8", 8, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_ADOBE_DEFLATE, true},
                      RoundTripCase {"PackBits8", 8, COMPRESSION_PACKBITS, COMPRESSION_LZW, true},
                      RoundTripCase {"None16", 16, COMPRESSION_NONE, COMPRESSION_NONE, true},
                      RoundTripCase {"Lzw16", 16, COMPRESSION_LZW, COMPRESSION_LZW, true},
                      RoundTripCase {"Deflate16", 16, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_ADOBE_DEFLATE, true},
                      RoundTripCase {"OldDeflate16", 16, COMPRESSION_DEFLATE, COMPRESSION_LZW, true},
                      RoundTripCase {"JpegYCbCr8", 8, COMPRESSION_JPEG, COMPRESSION_LZW, false}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
