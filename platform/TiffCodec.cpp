#include "platform/TiffCodec.h"

#include "platform/ImageIOException.h"

#include <QCoreApplication>
#include <QFile>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
// An open libtiff handle whose errors are collected instead of printed.
class TiffHandle
{
public:
    TiffHandle(const QString& path, const char* mode)
    {
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetErrorHandlerExtR(options, &TiffHandle::OnError, this);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &TiffHandle::OnWarning, this);
        tif = TIFFOpenExt(QFile::encodeName(path).constData(), mode, options);
        TIFFOpenOptionsFree(options);
    }
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    ~TiffHandle()
    {
        if (tif)
            TIFFClose(tif);
    }

    TIFF* tif = nullptr;
    bool failed = false;

private:
    static int OnError(TIFF*, void* self, const char*, const char*, va_list)
    {
        static_cast<TiffHandle*>(self)->failed = true;
        return 1;
    }
    static int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }
};

[[noreturn]] void ThrowCorrupt()
{
    throw ImageIOException(3);
}

template <typename T>
T FieldOr(TIFF* tif, ttag_t tag, T fallback)
{
    T value = fallback;
    return TIFFGetFieldDefaulted(tif, tag, &value) == 1 ? value : fallback;
}

void CheckChannelsAndDepth(TIFF* tif)
{
    uint16_t photometric = 0;
    if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        ThrowCorrupt();
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    const bool rgb = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_YCBCR;
    if (!rgb || FieldOr<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1) != 3 || extraCount != 0)
        throw ImageIOException(4);
    const uint16_t bits = FieldOr<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
    if ((bits != 8 && bits != 16) || FieldOr<uint16_t>(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT) != SAMPLEFORMAT_UINT)
        throw ImageIOException(5);
}

// Reduced-resolution images (thumbnails, previews) do not count as pages.
void CheckSinglePage(TiffHandle& file)
{
    int pages = 0;
    do
    {
        if ((FieldOr<uint32_t>(file.tif, TIFFTAG_SUBFILETYPE, 0) & FILETYPE_REDUCEDIMAGE) == 0)
            ++pages;
    } while (pages < 2 && TIFFReadDirectory(file.tif));
    if (pages > 1)
        throw ImageIOException(QCoreApplication::translate("QObject", "Multi-page TIFF images are not supported."));
    if (file.failed || !TIFFSetDirectory(file.tif, 0))
        ThrowCorrupt();
}

uint64_t StoredBytes(TIFF* tif)
{
    const uint32_t blocks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t total = 0;
    for (uint32_t i = 0; i < blocks; ++i)
        total += TIFFGetStrileByteCount(tif, i);
    return total;
}

void ReadProperties(TIFF* tif, ImageFileProperties& properties)
{
    properties.compression = FieldOr<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    float x = 0.0f;
    float y = 0.0f;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1 && x > 0.0f
        && y > 0.0f)
    {
        const double toInch = FieldOr<uint16_t>(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        properties.resolutionX = x * toInch;
        properties.resolutionY = y * toInch;
    }
    uint32_t profileSize = 0;
    void* profile = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &profileSize, &profile) == 1 && profile && profileSize > 0)
    {
        const auto* bytes = static_cast<const unsigned char*>(profile);
        properties.iccProfile.assign(bytes, bytes + profileSize);
    }
}

// Reads every strip or tile of every plane and copies its part into the raster.
void ReadBlocks(TiffHandle& file, RgbRaster& raster)
{
    TIFF* tif = file.tif;
    const bool tiled = TIFFIsTiled(tif);
    const bool separate = FieldOr<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == PLANARCONFIG_SEPARATE;
    const uint32_t blockWidth = tiled ? FieldOr<uint32_t>(tif, TIFFTAG_TILEWIDTH, 0) : raster.width;
    const uint32_t blockHeight = std::min(raster.height, tiled ? FieldOr<uint32_t>(tif, TIFFTAG_TILELENGTH, 0)
                                                               : FieldOr<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, raster.height));
    if (blockWidth == 0 || blockHeight == 0)
        ThrowCorrupt();
    const size_t sampleBytes = size_t(raster.bytesPerSample);
    const size_t blockSamples = separate ? 1 : 3;
    const size_t blockRowBytes = size_t(blockWidth) * blockSamples * sampleBytes;
    const uint32_t across = (raster.width + blockWidth - 1) / blockWidth;
    const uint32_t down = (raster.height + blockHeight - 1) / blockHeight;
    const tmsize_t blockBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (blockBytes <= 0 || size_t(blockBytes) < blockRowBytes * blockHeight)
        ThrowCorrupt();
    const bool direct = !tiled && !separate;
    std::vector<unsigned char> block(direct ? 0 : size_t(blockBytes));

    for (uint32_t plane = 0; plane < (separate ? 3u : 1u); ++plane)
        for (uint32_t by = 0; by < down; ++by)
            for (uint32_t bx = 0; bx < across; ++bx)
            {
                const uint32_t index = (plane * down + by) * across + bx;
                const uint32_t top = by * blockHeight;
                const uint32_t rows = std::min(blockHeight, raster.height - top);
                if (direct)
                {
                    const tmsize_t wanted = tmsize_t(raster.RowBytes() * rows);
                    if (TIFFReadEncodedStrip(tif, index, raster.Row(top), wanted) != wanted)
                        ThrowCorrupt();
                    continue;
                }
                const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, index, block.data(), blockBytes)
                                           : TIFFReadEncodedStrip(tif, index, block.data(), blockBytes);
                if (got < tmsize_t(blockRowBytes * rows))
                    ThrowCorrupt();
                const uint32_t left = bx * blockWidth;
                const uint32_t columns = std::min(blockWidth, raster.width - left);
                for (uint32_t r = 0; r < rows; ++r)
                {
                    const unsigned char* from = block.data() + blockRowBytes * r;
                    unsigned char* to = raster.Row(top + r) + size_t(left) * 3 * sampleBytes;
                    if (!separate)
                    {
                        std::memcpy(to, from, size_t(columns) * 3 * sampleBytes);
                        continue;
                    }
                    for (uint32_t c = 0; c < columns; ++c)
                        std::memcpy(to + (c * 3 + plane) * sampleBytes, from + c * sampleBytes, sampleBytes);
                }
            }
    if (file.failed)
        ThrowCorrupt();
}

// YCbCr without JPEG compression: libtiff converts it only through its 8-bit RGBA reader.
void ReadThroughRgba(TiffHandle& file, RgbRaster& raster)
{
    if (raster.bytesPerSample != 1)
        throw ImageIOException(5);
    std::vector<uint32_t> rgba(size_t(raster.width) * raster.height);
    if (!TIFFReadRGBAImageOriented(file.tif, raster.width, raster.height, rgba.data(), ORIENTATION_TOPLEFT, 0)
        || file.failed)
        ThrowCorrupt();
    unsigned char* to = raster.pixels.get();
    for (uint32_t pixel : rgba)
    {
        *to++ = TIFFGetR(pixel);
        *to++ = TIFFGetG(pixel);
        *to++ = TIFFGetB(pixel);
    }
}
} // namespace

RgbRaster ReadTiff(const QString& path, ImageFileProperties& properties)
{
    TiffHandle file(path, "r");
    if (!file.tif || file.failed)
        ThrowCorrupt();
    TIFF* tif = file.tif;
    CheckChannelsAndDepth(tif);
    const uint16_t compression = FieldOr<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (!TIFFIsCODECConfigured(compression))
        throw ImageIOException(6);
    CheckSinglePage(file);

    const uint32_t width = FieldOr<uint32_t>(tif, TIFFTAG_IMAGEWIDTH, 0);
    const uint32_t height = FieldOr<uint32_t>(tif, TIFFTAG_IMAGELENGTH, 0);
    const int bytesPerSample = FieldOr<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 8) / 8;
    const bool ycbcr = FieldOr<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == PHOTOMETRIC_YCBCR;
    const bool compressed = compression != COMPRESSION_NONE || ycbcr;
    if (!RgbSizeFitsData(width, height, bytesPerSample, StoredBytes(tif), compressed))
        ThrowCorrupt();
    ReadProperties(tif, properties);

    RgbRaster raster;
    raster.Allocate(width, height, bytesPerSample);
    if (ycbcr && compression == COMPRESSION_JPEG)
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    if (ycbcr && compression != COMPRESSION_JPEG)
        ReadThroughRgba(file, raster);
    else
        ReadBlocks(file, raster);
    return raster;
}

void WriteTiff(const QString& path, const RgbRaster& raster, int compression, const ImageFileProperties& properties)
{
    TiffHandle file(path, "w");
    if (!file.tif)
        throw ImageIOException(7);
    TIFF* tif = file.tif;
    // Strips of about a megabyte: few enough to write fast, enough to compress in parallel.
    const uint32_t rowsPerStrip = uint32_t(std::clamp<size_t>((size_t(1) << 20) / raster.RowBytes(), 1, raster.height));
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
    if (!properties.iccProfile.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(properties.iccProfile.size()), properties.iccProfile.data());

    const uint32_t strips = (raster.height + rowsPerStrip - 1) / rowsPerStrip;
    for (uint32_t s = 0; s < strips && !file.failed; ++s)
    {
        const uint32_t rows = std::min(rowsPerStrip, raster.height - s * rowsPerStrip);
        const tmsize_t bytes = tmsize_t(raster.RowBytes() * rows);
        if (TIFFWriteEncodedStrip(tif, s, raster.Row(s * rowsPerStrip), bytes) != bytes)
            file.failed = true;
    }
    if (file.failed || !TIFFWriteDirectory(tif) || file.failed)
        throw ImageIOException(7);
}
