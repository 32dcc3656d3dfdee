/*
 * Tests the parallel TIFF writer against libtiff. WriteTiff writes a patterned raster to an open
 * descriptor, and WritePlain writes the same raster with libtiff's strip calls and the rows per
 * strip the writer is expected to use. ReadStored then reads both files back, so layout tags and
 * still-compressed strip bytes can be compared byte for byte. The writer runs once unrestricted
 * and once limited to one CPU. ProduceInOrder is tested on its own: items must be consumed in
 * index order, and the run must stop when either the producer or the consumer throws.
 */
#include "platform/ParallelWork.h"
#include "platform/RgbRaster.h"
#include "platform/TiffCodec.h"
#include "tests/platform/CpuAffinity.h"
#include "tests/platform/ImageFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
RgbRaster Pattern(uint32_t width, uint32_t height, int bits)
{
    RgbRaster raster;
    raster.Allocate(width, height, bits / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t i = 0; i < width * 3; ++i) {
            // Each sample is FixtureSample of its pixel and channel, stored as one byte for 8 bits
            // or as a uint16_t for 16 bits.
            const uint32_t v = FixtureSample(i / 3, y, i % 3, bits);
            if (bits == 8)
                raster.Row(y)[i] = uint8_t(v);
            else
                reinterpret_cast<uint16_t*>(raster.Row(y))[i] = uint16_t(v);
        }
    return raster;
}

// libtiff's own sequential writer: the file the parallel writer must match.
void WritePlain(const QString& path, const RgbRaster& raster, int compression, uint32_t rowsPerStrip,
                const ImageFileProperties& properties)
{
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, raster.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, raster.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(raster.bytesPerSample * 8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(compression));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(properties.resolutionX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(properties.resolutionY));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(properties.iccProfile.size()), properties.iccProfile.data());
    // Strip s starts at row s * rowsPerStrip, and the last strip takes what is left: 1300 rows at
    // 582 rows per strip give strips of 582, 582 and 136 rows.
    for (uint32_t s = 0, top = 0; top < raster.height; ++s, top += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, raster.height - top);
        // Each strip's bytes start at its top row and span RowBytes times its number of rows.
        ASSERT_GT(TIFFWriteEncodedStrip(tif, s, raster.Row(top), tmsize_t(raster.RowBytes() * rows)), 0);
    }
    TIFFClose(tif);
}

// The layout tags and the stored bytes of every strip, as libtiff reads them.
struct StoredTiff
{
    // Width, height and rows per strip, followed by the seven 16-bit tags in the order read; tags
    // absent from the file get libtiff's defaults.
    std::vector<uint32_t> numbers;
    // The raw, still-compressed bytes of each strip of the first directory, so equal strips mean
    // the two encoders produced identical bytes.
    std::vector<std::vector<unsigned char>> strips;
    int directories = 0;
};

StoredTiff ReadStored(const QString& path)
{
    StoredTiff stored;
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    // A file that libtiff cannot open throws instead of returning an empty StoredTiff.
    if (!tif)
        throw std::runtime_error("libtiff cannot open the file");
    for (ttag_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP}) {
        uint32_t value = 0;
        TIFFGetField(tif, tag, &value);
        stored.numbers.push_back(value);
    }
    for (ttag_t tag : {TIFFTAG_BITSPERSAMPLE, TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_PHOTOMETRIC, TIFFTAG_PLANARCONFIG,
                       TIFFTAG_COMPRESSION, TIFFTAG_RESOLUTIONUNIT, TIFFTAG_PREDICTOR}) {
        uint16_t value = 0;
        TIFFGetFieldDefaulted(tif, tag, &value);
        stored.numbers.push_back(value);
    }
    for (uint32_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
        std::vector<unsigned char> strip(TIFFGetStrileByteCount(tif, s));
        TIFFReadRawStrip(tif, s, strip.data(), tmsize_t(strip.size()));
        stored.strips.push_back(std::move(strip));
    }
    // The first directory counts once, and each successful TIFFReadDirectory adds another.
    do
        ++stored.directories;
    while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return stored;
}

struct WriterCase
{
    const char* name;
    int bits;
    int compression;
};

class TiffStripWriter : public ::testing::TestWithParam<WriterCase>
{
};

// Strips of 2^20 / row bytes rows: 300 pixels of 16 bits give 582 rows, three strips for 1300 rows
// with a short last one; of 8 bits 1165 rows, two strips.
TEST_P(TiffStripWriter, StoresTheStripsAndTagsOfLibtiffsOwnWriter)
{
    const WriterCase& c = GetParam();
    QTemporaryDir dir;
    const RgbRaster raster = Pattern(300, 1300, c.bits);
    ImageFileProperties properties;
    properties.resolutionX = 300.0;
    properties.resolutionY = 150.0;
    properties.iccProfile = IccFixture();
    const QString parallel = dir.filePath("parallel.tif");
    const QString plain = dir.filePath("plain.tif");
    QFile output(parallel);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    // The callback is handed the whole file as bytes. It must be called exactly once, with more
    // than the 8-byte TIFF header.
    int standInCalls = 0;
    WriteTiff(output.handle(), raster, c.compression, properties, [&](std::vector<unsigned char>& file) {
        ++standInCalls;
        EXPECT_GT(file.size(), 8u);
    });
    // The plain file uses the rows per strip worked out above, so both files should split the
    // raster in the same way.
    WritePlain(plain, raster, c.compression, c.bits == 16 ? 582 : 1165, properties);

    EXPECT_EQ(standInCalls, 1);
    const StoredTiff got = ReadStored(parallel);
    const StoredTiff expected = ReadStored(plain);
    // Layout tags, directory count, strip count and raw strip bytes must all match libtiff's own
    // file.
    EXPECT_EQ(got.numbers, expected.numbers);
    EXPECT_EQ(got.directories, 1);
    ASSERT_EQ(got.strips.size(), c.bits == 16 ? 3u : 2u);
    EXPECT_TRUE(got.strips == expected.strips);

    // Read back decoded, the parallel file must also carry the resolution, the unit, the profile
    // and every pattern sample.
    const TiffContent content = ReadTiffContent(parallel);
    EXPECT_EQ(content.resolutionX, 300.0f);
    EXPECT_EQ(content.resolutionY, 150.0f);
    EXPECT_EQ(content.resolutionUnit, RESUNIT_INCH);
    EXPECT_EQ(content.icc, IccFixture());
    ASSERT_EQ(content.samples.size(), size_t(300) * 1300 * 3);
    for (uint32_t y = 0; y < 1300; ++y)
        for (uint32_t i = 0; i < 900; ++i)
            ASSERT_EQ(content.samples[size_t(y) * 900 + i], FixtureSample(i / 3, y, i % 3, c.bits)) << y << "," << i;
}

// One worker makes the strips one after the other in buffers of earlier strips: 4700 rows give
// nine strips of 16 bits (the last of 44 rows) and five of 8 bits (the last of 40 rows).
TEST_P(TiffStripWriter, OneWorkerStoresTheStripsOfLibtiffsOwnWriter)
{
    const WriterCase& c = GetParam();
    QTemporaryDir dir;
    const RgbRaster raster = Pattern(300, 4700, c.bits);
    ImageFileProperties properties;
    properties.iccProfile = IccFixture();
    const QString parallel = dir.filePath("parallel.tif");
    const QString plain = dir.filePath("plain.tif");
    QFile output(parallel);
    ASSERT_TRUE(output.open(QIODevice::WriteOnly));
    {
        // The one-CPU affinity holds only inside the braces, so the plain file is written without
        // it.
        const CpuAffinity one(1);
        WriteTiff(output.handle(), raster, c.compression, properties, [](std::vector<unsigned char>&) {});
    }
    WritePlain(plain, raster, c.compression, c.bits == 16 ? 582 : 1165, properties);

    const StoredTiff got = ReadStored(parallel);
    // Only the strips are compared here, not the layout tags.
    ASSERT_EQ(got.strips.size(), c.bits == 16 ? 9u : 5u);
    EXPECT_TRUE(got.strips == ReadStored(plain).strips);
}

// Each run is named after its case: 8 and 16 bits uncompressed, 16-bit LZW, and 8 and 16 bits
// Adobe Deflate.
INSTANTIATE_TEST_SUITE_P(Compressions, TiffStripWriter,
                         ::testing::Values(WriterCase {"None8", 8, COMPRESSION_NONE},
                                           WriterCase {"None16", 16, COMPRESSION_NONE},
                                           WriterCase {"Lzw16", 16, COMPRESSION_LZW},
                                           WriterCase {"Deflate8", 8, COMPRESSION_ADOBE_DEFLATE},
                                           WriterCase {"Deflate16", 16, COMPRESSION_ADOBE_DEFLATE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProduceInOrder, ConsumesInOrderAndStopsAtTheFirstFailure)
{
    std::vector<uint32_t> consumed;
    // Item i is i % 7 + 1 bytes, all equal to i, so an item consumed under the wrong index is
    // caught; for example, item 9 is three bytes of 9.
    auto produce = [](uint32_t i) { return std::vector<unsigned char>(i % 7 + 1, uint8_t(i)); };
    auto consume = [&](uint32_t i, std::vector<unsigned char>& item) {
        EXPECT_EQ(item, std::vector<unsigned char>(i % 7 + 1, uint8_t(i)));
        consumed.push_back(i);
    };
    // With no failure, all 200 items must arrive in index order.
    ProduceInOrder(200, produce, consume);
    ASSERT_EQ(consumed.size(), 200u);
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(consumed[i], i);

    consumed.clear();
    // Producing item 37 throws. The exception must reach the caller, and only an unbroken run from
    // item 0 up to at most item 36 may have been consumed.
    auto failing = [&](uint32_t i) {
        if (i == 37)
            throw std::runtime_error("item 37");
        return produce(i);
    };
    EXPECT_THROW(ProduceInOrder(200, failing, consume), std::runtime_error);
    ASSERT_LE(consumed.size(), 37u);
    for (uint32_t i = 0; i < consumed.size(); ++i)
        ASSERT_EQ(consumed[i], i);

    consumed.clear();
    // A consumer that fails at item 5 ends the run with exactly items 0 to 4 consumed, so no item
    // is handed over after that failure.
    auto refusing = [&](uint32_t i, std::vector<unsigned char>&) {
        if (i == 5)
            throw std::runtime_error("full disk");
        consumed.push_back(i);
    };
    EXPECT_THROW(ProduceInOrder(200, produce, refusing), std::runtime_error);
    EXPECT_EQ(consumed.size(), 5u);
}
} // namespace
