/*
 * Builds the image files the tests load and inspects the files the code under test saves, using
 * libtiff, libjpeg and exiv2 directly rather than the loader itself. Every pixel value comes from
 * FixtureSample, so a writer and a later comparison agree on each sample without storing it.
 * WriteTiffFixture and WriteJpegFixture make well-formed files. AddMetadataFixture runs on such a
 * file afterwards, and the Patch functions damage one field of a finished file in place through
 * FileBytes and WriteBytes. ReadTiffContent and the JPEG decoders turn files back into plain
 * sample vectors for comparison.
 */
#include "tests/platform/ImageFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <exiv2/exiv2.hpp>
#include <jpeglib.h>
#include <stdexcept>

// Every fourth index of the walk x + 3y + 5c takes one of the range's two lowest or two highest
// values; the others take a multiplicative hash reduced to the range. With 8 bits, max is 255:
// (0,0,0) gives i = 0 and ends[0] = 0, (4,0,0) gives i = 4 and ends[1] = 1, and (1,0,0) gives
// 2654435761 mod 256 = 177.
uint32_t FixtureSample(uint32_t x, uint32_t y, uint32_t c, int bits)
{
    // The shift is done in 64 bits, so bits = 32 yields max 4294967295 without overflowing.
    const uint32_t max = uint32_t((uint64_t(1) << bits) - 1);
    const uint32_t ends[] = {0, 1, 2, max - 1, max};
    const uint32_t i = (x + 3 * y + 5 * c);
    if (i % 4 == 0)
        return ends[(i / 4) % 5];
    return uint32_t((uint64_t(i) * 2654435761u) % (uint64_t(max) + 1));
}

void WriteTiffFixture(const QString& path, const TiffFixture& f)
{
    // An ASSERT here returns only from this helper. The calling test goes on and meets no file.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    // Bytes per sample: 1, 2 or 4 for the 8, 16 and 32 bits the fixtures use.
    const int bytes = f.bits / 8;
    for (int page = 0; page < f.pages; ++page) {
        // Only pages after the first are marked reduced, so page 0 stays the full image.
        const bool reduced = page > 0 && f.reducedSecondPage;
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, reduced ? FILETYPE_REDUCEDIMAGE : 0);
        // A claimed size, when set, goes only into the header. The strips below are still cut from
        // the real width and height, so header and data disagree.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.claimedWidth ? f.claimedWidth : f.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.claimedHeight ? f.claimedHeight : f.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, f.sampleFormat);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
        // Predictor 1 means none, so the tag is left out instead of being written.
        if (f.predictor != 1)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, f.predictor);
        if (f.extraSamples) {
            const uint16_t type = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &type);
        }
        // A palette needs a colour map of 2^bits entries per channel. The three channels share one
        // zeroed buffer.
        if (f.photometric == PHOTOMETRIC_PALETTE) {
            std::vector<uint16_t> map(size_t(1) << f.bits, 0);
            TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        }
        // The quality and RGB colour mode let libtiff take the RGB samples written below and do
        // the JPEG conversion itself.
        if (f.compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, f.resolution);
        // The Y resolution is half of X, so X and Y can be told apart when read back: 300 gives
        // 300 and 150.
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, f.resolution / 2);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (!f.icc.empty())
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(f.icc.size()), f.icc.data());
        // The descriptive tags and the resource block go on the first page only; sizeof counts the
        // literal's terminating zero, hence the - 1 below.
        if (f.descriptiveTags && page == 0) {
            static const char resources[] = "8BIM\x04\x04\0\0\0\0\0\0";
            TIFFSetField(tif, TIFFTAG_MAKE, "Maker");
            TIFFSetField(tif, TIFFTAG_MODEL, "Model 7");
            TIFFSetField(tif, TIFFTAG_DATETIME, "2020:01:02 03:04:05");
            TIFFSetField(tif, TIFFTAG_ARTIST, "Ann Artist");
            TIFFSetField(tif, TIFFTAG_COPYRIGHT, "(c) Ann");
            TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "A test picture");
            TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(sizeof resources - 1), resources);
        }
        // With separate planes, each block holds one sample per pixel, and the blocks of all
        // planes follow one another.
        const uint32_t perPixel = f.separatePlanes ? 1 : f.samples;
        const uint32_t blockWidth = f.tiled ? 16 : f.width;
        // Strips are 2 rows, or 16 under JPEG, because JPEG strips must cover whole coded blocks.
        // Tiles are 16 by 16.
        const uint32_t blockHeight = f.tiled || f.compression == COMPRESSION_JPEG ? 16 : 2;
        if (f.tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, blockWidth);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, blockHeight);
        } else
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, blockHeight);
        // Ceiling division: the default 7 by 5 image with 2-row strips gives across = 1 and down =
        // 3.
        const uint32_t across = (f.width + blockWidth - 1) / blockWidth;
        const uint32_t down = (f.height + blockHeight - 1) / blockHeight;
        uint32_t index = 0;
        // index numbers the blocks plane by plane, then row by row, the order libtiff uses for
        // strips and tiles. With 3 separate planes of 3 strips each, plane 1's first strip is
        // index 3.
        for (uint32_t plane = 0; plane < (f.separatePlanes ? f.samples : 1u); ++plane)
            for (uint32_t by = 0; by < down; ++by)
                for (uint32_t bx = 0; bx < across; ++bx, ++index) {
                    // The last strip shrinks to the rows left (5 - 2 * 2 = 1 for the default
                    // image). Tiles keep all 16 rows, with zeros beyond the image.
                    const uint32_t rows = f.tiled ? blockHeight : std::min(blockHeight, f.height - by * blockHeight);
                    std::vector<unsigned char> block(size_t(blockWidth) * rows * perPixel * bytes, 0);
                    for (uint32_t r = 0; r < rows; ++r)
                        for (uint32_t c = 0; c < blockWidth; ++c)
                            for (uint32_t s = 0; s < perPixel; ++s) {
                                const uint32_t x = bx * blockWidth + c;
                                const uint32_t y = by * blockHeight + r;
                                // Positions of an edge tile beyond the image stay zero.
                                if (x >= f.width || y >= f.height)
                                    continue;
                                // Separate planes take the channel from the plane, and packed
                                // pixels take it from the sample position, so both layouts carry
                                // the same values.
                                const uint32_t v = FixtureSample(x, y, f.separatePlanes ? plane : s, f.bits);
                                const size_t at = (size_t(r) * blockWidth + c) * perPixel + s;
                                if (bytes == 1)
                                    block[at] = uint8_t(v);
                                else if (bytes == 2)
                                    reinterpret_cast<uint16_t*>(block.data())[at] = uint16_t(v);
                                else
                                    reinterpret_cast<uint32_t*>(block.data())[at] = v;
                            }
                    // libtiff must accept each block's full byte count.
                    const tmsize_t size = tmsize_t(block.size());
                    if (f.tiled)
                        ASSERT_EQ(TIFFWriteEncodedTile(tif, index, block.data(), size), size);
                    else
                        ASSERT_EQ(TIFFWriteEncodedStrip(tif, index, block.data(), size), size);
                }
        // Each page ends with its own directory before the next page's fields are set.
        ASSERT_TRUE(TIFFWriteDirectory(tif));
    }
    TIFFClose(tif);
}

void WriteJpegFixture(const QString& path, uint32_t width, uint32_t height, int quality, int dpi,
                      const std::vector<unsigned char>& icc)
{
    // The whole image is built first from FixtureSample at 8 bits, then fed to libjpeg one row at
    // a time.
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < 3; ++c)
                rgb[(size_t(y) * width + x) * 3 + c] = uint8_t(FixtureSample(x, y, c, 8));
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Density unit 1 is dots per inch, so the JFIF header carries dpi on both axes.
    info.density_unit = 1;
    info.X_density = UINT16(dpi);
    info.Y_density = UINT16(dpi);
    jpeg_start_compress(&info, TRUE);
    // The profile is written after jpeg_start_compress and before the first scanline, where
    // libjpeg accepts extra markers.
    if (!icc.empty())
        jpeg_write_icc_profile(&info, icc.data(), unsigned(icc.size()));
    while (info.next_scanline < height) {
        JSAMPROW row = rgb.data() + size_t(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// The existing metadata is read first, so writeMetadata keeps it alongside the added fields.
void AddMetadataFixture(const QString& path)
{
    auto image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    exif["Exif.Image.Software"] = "Fixture Maker";
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Degrees, minutes and seconds as rationals: 47° 30′ 0″.
    exif["Exif.GPSInfo.GPSLatitude"] = "47/1 30/1 0/1";
    image->iptcData()["Iptc.Application2.Caption"] = "An IPTC caption";
    // The lang prefix makes exiv2 store the title as a language alternative with a default entry.
    image->xmpData()["Xmp.dc.title"] = "lang=\"x-default\" An XMP title";
    image->xmpData()["Xmp.xmp.CreatorTool"] = "Other Tool 1.0";
    // Only JPEG files get a comment.
    if (image->mimeType() == "image/jpeg")
        image->setComment("A JPEG comment");
    image->writeMetadata();
}

std::vector<unsigned char> IccFixture()
{
    // A profile header (size, signature "acsp") over bytes to carry: the writers never interpret it.
    std::vector<unsigned char> icc(560);
    // The filler cycles through i * 7 + 3 modulo 256, and the header bytes are then laid over it.
    for (size_t i = 0; i < icc.size(); ++i)
        icc[i] = uint8_t(i * 7 + 3);
    icc[0] = 0;
    icc[1] = 0;
    // The size is written big-endian in bytes 0 to 3: 560 gives 0, 0, 2, 48.
    icc[2] = uint8_t(icc.size() >> 8);
    icc[3] = uint8_t(icc.size() & 0xff);
    std::copy_n("acsp", 4, icc.begin() + 36);
    return icc;
}

TiffContent ReadTiffContent(const QString& path)
{
    TiffContent content;
    // Unlike the writers, this reader throws on failure, so a caller outside a gtest assertion
    // still stops.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tif)
        throw std::runtime_error("libtiff cannot open " + path.toStdString());
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &content.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &content.height);
    // The defaulted reads give libtiff's default when a tag is absent. Width, height and the
    // resolutions stay 0 when absent.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &content.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &content.compression);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &content.resolutionX);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &content.resolutionY);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &content.resolutionUnit);
    uint32_t iccSize = 0;
    void* icc = nullptr;
    // libtiff owns the profile buffer, so the bytes are copied out before TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &iccSize, &icc))
        content.icc.assign(static_cast<unsigned char*>(icc), static_cast<unsigned char*>(icc) + iccSize);
    // Each row is read as 3 packed samples per pixel, at 8 or 16 bits. A width of 37 gives 111
    // samples, taken as bytes or as 16-bit words of the same buffer.
    std::vector<unsigned char> row(TIFFScanlineSize(tif));
    for (uint32_t y = 0; y < content.height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
            throw std::runtime_error("libtiff cannot read a row");
        for (uint32_t i = 0; i < content.width * 3; ++i)
            content.samples.push_back(content.bits == 8 ? row[i] : reinterpret_cast<uint16_t*>(row.data())[i]);
    }
    // The first directory counts once, and each further directory TIFFReadDirectory reaches adds
    // one, so a two-page file gives 2.
    do
        ++content.directories;
    while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return content;
}

namespace {
// Decodes from memory with the output forced to RGB, so any colour space libjpeg converts comes
// out at 3 bytes per pixel. width and height are written only when their pointer is given.
std::vector<unsigned char> DecodeJpegBytes(const unsigned char* data, unsigned long size, uint32_t* width,
                                           uint32_t* height)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::vector<unsigned char> rgb(size_t(info.output_width) * info.output_height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rgb.data() + size_t(info.output_scanline) * info.output_width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    if (width)
        *width = info.output_width;
    if (height)
        *height = info.output_height;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return rgb;
}
} // namespace

std::vector<unsigned char> DecodeJpeg(const QString& path, uint32_t* width, uint32_t* height)
{
    const QByteArray bytes = FileBytes(path);
    return DecodeJpegBytes(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), width, height);
}

// Gives the pixels libjpeg alone makes of an RGB image: an in-memory encode at quality 90 with
// libjpeg's defaults, decoded straight back.
std::vector<unsigned char> EncodeDecodeQuality90(const std::vector<unsigned char>& rgb, uint32_t width, uint32_t height)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // jpeg_mem_dest allocates and grows the output buffer itself, so the buffer is released with
    // free after decoding.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb.data()) + size_t(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> decoded = DecodeJpegBytes(out, outSize, nullptr, nullptr);
    std::free(out);
    return decoded;
}

// A path that cannot be opened, such as a missing file or a folder, gives empty bytes instead of
// failing. That lets the refusal tests compare before and after for those too.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteJpegColorSpaceFixture(const QString& path, J_COLOR_SPACE space, int components)
{
    const uint32_t width = 16;
    const uint32_t height = 8;
    // Every sample is 128 whatever the colour space, so these fixtures differ only in their space
    // and component count.
    std::vector<unsigned char> samples(size_t(width) * height * components, 128);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = samples.data() + size_t(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The encoded buffer is copied into the QByteArray before it is freed.
    WriteBytes(path, QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize)));
    std::free(out);
}

namespace {
// Overwrites the first bytes of the value field of a first-directory entry of a little-endian TIFF.
void PatchTiffEntryValue(const QString& path, uint16_t tag, uint32_t value, int byteCount)
{
    QByteArray bytes = FileBytes(path);
    ASSERT_TRUE(bytes.startsWith(QByteArray("II*\0", 4)));
    auto at16 = [&](qsizetype i) { return uint16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8); };
    // The first directory's offset is the 32-bit little-endian value at byte 4, and the directory
    // begins with a 16-bit entry count.
    const qsizetype ifd = qsizetype(at16(4) | uint32_t(at16(6)) << 16);
    const uint16_t count = at16(ifd);
    for (uint16_t e = 0; e < count; ++e) {
        // Entries are 12 bytes each and follow the 2-byte count: tag, type, count, then the 4-byte
        // value field at +8. Entry 3 starts at ifd + 38.
        const qsizetype entry = ifd + 2 + 12 * e;
        if (at16(entry) == tag) {
            // Bytes are written low first. A 2-byte value overwrites only the first half of the
            // field, where a SHORT sits.
            for (int b = 0; b < byteCount; ++b)
                bytes[entry + 8 + b] = char(value >> (8 * b) & 0xff);
            WriteBytes(path, bytes);
            return;
        }
    }
    // FAIL records a fatal failure and returns; the file is left as it was.
    FAIL() << "tag not found";
}
} // namespace

void PatchTiffShortTag(const QString& path, uint16_t tag, uint16_t value)
{
    PatchTiffEntryValue(path, tag, value, 2);
}

void PatchTiffValueOffset(const QString& path, uint16_t tag, uint32_t offset)
{
    PatchTiffEntryValue(path, tag, offset, 4);
}

void PatchJpegSize(const QString& path, uint16_t width, uint16_t height)
{
    QByteArray bytes = FileBytes(path);
    // Only the first baseline start-of-frame marker is used. The check above 0 also rules out -1,
    // which means no marker was found.
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    // After the marker come the length (2 bytes) and the precision (1), then height and width as
    // big-endian 16-bit values at offsets 5 to 8. 65000 is written as 0xFD, 0xE8.
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    WriteBytes(path, bytes);
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops any earlier contents, and a short write fails the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
