/*
 * Writes small RGB TIFF and JPEG fixtures through libtiff and libjpeg, each sample coming from a
 * function of x, y and channel. It also adds and reads Exif and XMP values through exiv2, decodes
 * files back to bare pixel rows through ImageIO, and builds linear RGB ICC profiles through lcms.
 * The writers can embed those profile bytes, and DecodedPixels lets a test compare two images byte
 * for byte.
 */
#include "tests/app/AppImageFixtures.h"

#include "platform/ImageIO.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <lcms2.h>
#include <tiffio.h>

#include <cstdio>
#include <jpeglib.h>

#include <stdexcept>
#include <vector>

void WriteRgbTiff(const QString& path, int width, int height, int bits,
                  const std::function<uint16_t(int x, int y, int c)>& sample, const QByteArray& iccProfile)
{
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        throw std::runtime_error("cannot write the TIFF fixture");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    // One strip holds every row, so the image is a single uncompressed block.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    if (!iccProfile.isEmpty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(iccProfile.size()), iccProfile.constData());
    // The row takes width × 3 × bits/8 bytes: a 29-wide 16-bit row takes 29 × 3 × 2 = 174 bytes.
    std::vector<unsigned char> row(size_t(width) * 3 * size_t(bits / 8));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // i counts samples, not bytes. At 16 bits the row is indexed as uint16_t, so x 2,
                // channel 1 is sample 7, at bytes 14 and 15.
                const size_t i = size_t(x) * 3 + size_t(c);
                if (bits == 8)
                    row[i] = static_cast<unsigned char>(sample(x, y, c));
                else
                    reinterpret_cast<uint16_t*>(row.data())[i] = sample(x, y, c);
            }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
}

void WriteRgbJpeg(const QString& path, int width, int height,
                  const std::function<uint16_t(int x, int y, int c)>& sample, const QByteArray& iccProfile)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        throw std::runtime_error("cannot write the JPEG fixture");
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // jpeg_set_defaults gives luma 2×2 sampling. Setting 1×1 on all three components removes
    // chroma subsampling, and quality 100 keeps samples within a few levels.
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < 3; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    // The ICC profile must come after jpeg_start_compress and before the first scanline, since it
    // is written as markers after the header.
    if (!iccProfile.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET*>(iccProfile.constData()),
                               unsigned(iccProfile.size()));
    // The row starts at 128 in every sample; without a sample function it is never refilled, so
    // every line stays 128.
    std::vector<unsigned char> row(size_t(width) * 3, 128);
    while (info.next_scanline < info.image_height) {
        // next_scanline advances by one with each jpeg_write_scanlines call, so it gives the y of
        // the row to fill.
        const int y = int(info.next_scanline);
        if (sample)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[size_t(x) * 3 + size_t(c)] = static_cast<unsigned char>(sample(x, y, c));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

void AddSampleMetadata(const QString& path)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    // Existing metadata is read first, so writeMetadata writes it back with these two values added
    // or replaced.
    image->exifData()["Exif.Image.Artist"] = "Ada Field";
    image->xmpData()["Xmp.dc.title"] = "Harbour at dawn";
    image->writeMetadata();
}

QString MetadataValue(const QString& path, const QString& key)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    image->readMetadata();
    const std::string name = key.toStdString();
    // The key's prefix picks the store: an "Exif." key is looked up in the Exif data, and any
    // other key is taken as an XMP key.
    if (key.startsWith("Exif.")) {
        const auto found = image->exifData().findKey(Exiv2::ExifKey(name));
        return found == image->exifData().end() ? QString() : QString::fromStdString(found->toString());
    }
    const auto found = image->xmpData().findKey(Exiv2::XmpKey(name));
    // An XMP language alternative comes back with its language before the text, as
    // lang="x-default" followed by the title.
    return found == image->xmpData().end() ? QString() : QString::fromStdString(found->toString());
}

QByteArray DecodedPixels(const QString& path)
{
    ImageIO file;
    file.Load(path);
    const QMImageBuffer& image = *file.image;
    QByteArray pixels;
    // Only width × pixelBytes of each row is copied, not the buffer's rowBytes stride. Any padding
    // is left out, so equal images compare equal; a 40-wide image at 6 bytes per pixel gives 240
    // bytes per row.
    const int rowBytes = image.bounds.Width() * image.pixelBytes;
    for (int y = 0; y < image.bounds.Height(); ++y)
        pixels.append(static_cast<const char*>(image.data) + qsizetype(y) * image.rowBytes, rowBytes);
    return pixels;
}

QByteArray SavedProfile(void* profile)
{
    cmsUInt32Number size = 0;
    // The first call, without a buffer, only sets size; the second fills a buffer of that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    // The profile is closed here: the caller hands it over and must not use it afterwards.
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray LinearRgbProfile(const std::array<double, 6>& primaries)
{
    const cmsCIExyY white {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE xyY {
        {primaries[0], primaries[1], 1.0}, {primaries[2], primaries[3], 1.0}, {primaries[4], primaries[5], 1.0}};
    // A gamma of 1.0 is a straight line, so all three channels are linear. The one curve serves
    // all three and is freed only after the profile has been saved and closed.
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    const QByteArray bytes = SavedProfile(cmsCreateRGBProfile(&white, &xyY, curves));
    cmsFreeToneCurve(linear);
    return bytes;
}
