#include "platform/ImageIO.h"

#include "core/Memory.h"
#include "platform/FileReplacement.h"
#include "platform/ImageIOException.h"
#include "platform/ImageMetadata.h"
#include "platform/JpegCodec.h"
#include "platform/MetadataSourceCopy.h"
#include "platform/TiffCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <thread>

namespace
{
QString LowerSuffix(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// 0 to 65535 onto 0 to 32768: floor((v * 32768 + 32768) / 65535).
uint16_t SampleFromFile(uint32_t v)
{
    return uint16_t((v * 32768u + 32768u) / 65535u);
}

// 0 to 32768 onto 0 to 65535: (v * 65535 + 16384) >> 15, larger values clamped to full scale.
uint16_t SampleToFile(uint32_t v)
{
    return uint16_t(std::min<uint32_t>((v * 65535u + 16384u) >> 15, 65535u));
}

std::shared_ptr<QMImageBuffer> BufferFromRaster(const RgbRaster& raster)
{
    auto buffer = std::make_shared<QMImageBuffer>();
    const int bytesPerChannel = raster.bytesPerSample;
    buffer->bytesPerChannel = bytesPerChannel;
    buffer->samplesPerPixel = 3;
    buffer->pixelBytes = 3 * bytesPerChannel;
    buffer->rowBytes = int((raster.RowBytes() + 3) / 4 * 4);
    buffer->bounds = PixelRect(0, 0, int(raster.width), int(raster.height));
    buffer->pixelStep = 3;
    buffer->rowStep = buffer->rowBytes / bytesPerChannel;
    buffer->diagonalStep = buffer->pixelStep + buffer->rowStep;
    buffer->data = AllocateMemory(size_t(buffer->rowBytes) * raster.height);
    if (!buffer->data)
        throw std::bad_alloc();
    buffer->ownsData = true;

    auto* rows = static_cast<unsigned char*>(buffer->data);
    for (uint32_t y = 0; y < raster.height; ++y)
    {
        unsigned char* to = rows + size_t(buffer->rowBytes) * y;
        if (bytesPerChannel == 1)
        {
            std::memcpy(to, raster.Row(y), raster.RowBytes());
            continue;
        }
        const auto* from = reinterpret_cast<const uint16_t*>(raster.Row(y));
        auto* samples = reinterpret_cast<uint16_t*>(to);
        for (size_t i = 0; i < size_t(raster.width) * 3; ++i)
            samples[i] = SampleFromFile(from[i]);
    }
    return buffer;
}

RgbRaster RasterFromBuffer(const QMImageBuffer& buffer)
{
    if (buffer.bytesPerChannel != 1 && buffer.bytesPerChannel != 2)
        throw ImageIOException(QStringLiteral("Unsupported Bit Depth."));
    RgbRaster raster;
    raster.Allocate(uint32_t(buffer.bounds.Width()), uint32_t(buffer.bounds.Height()), buffer.bytesPerChannel);
    for (uint32_t y = 0; y < raster.height; ++y)
    {
        const unsigned char* row = static_cast<const unsigned char*>(buffer.data) + size_t(buffer.rowBytes) * y;
        if (buffer.bytesPerChannel == 1)
        {
            unsigned char* to = raster.Row(y);
            for (uint32_t x = 0; x < raster.width; ++x, row += buffer.pixelBytes, to += 3)
                std::memcpy(to, row, 3);
            continue;
        }
        const auto* from = reinterpret_cast<const uint16_t*>(row);
        auto* to = reinterpret_cast<uint16_t*>(raster.Row(y));
        for (uint32_t x = 0; x < raster.width; ++x, from += buffer.samplesPerPixel, to += 3)
            for (int s = 0; s < 3; ++s)
                to[s] = SampleToFile(from[s]);
    }
    return raster;
}

// The decoder is chosen by the file's first bytes, whatever its suffix.
std::optional<int> SniffFormat(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(4);
    if (head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) || head == QByteArray("II+\0", 4)
        || head == QByteArray("MM\0+", 4))
        return 1;
    if (head.startsWith("\xFF\xD8\xFF"))
        return 2;
    return std::nullopt;
}

int TiffCompressionToWrite(int32_t compressionRead)
{
    return compressionRead == 1 || compressionRead == 8 ? compressionRead : 5;
}
} // namespace

ImageIO::ImageIO(std::chrono::milliseconds openRetryPeriod) : openRetryPeriod(openRetryPeriod)
{
}

ImageIO::Format ImageIO::FormatFromPath(const QString& path)
{
    const QString suffix = LowerSuffix(path);
    if (suffix == "jpg" || suffix == "jpeg")
        return Format::Jpeg;
    if (suffix == "tif" || suffix == "tiff")
        return Format::Tiff;
    throw ImageIOException(0);
}

void ImageIO::Load(const QString& path)
{
    FormatFromPath(path);
    fileName = QFileInfo(path).fileName();
    DecodeImage(path);
    xmpRead = ReadXmp(path, metadata);
}

// A file that is missing, unreadable, empty or not an image is tried again until the retry period
// has passed, sleeping between tries.
ImageIO::Format ImageIO::OpenDecoder(const QString& path) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + openRetryPeriod;
    for (;;)
    {
        if (const std::optional<int> format = SniffFormat(path))
            return Format(*format);
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            throw ImageIOException(1);
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(50)));
    }
}

void ImageIO::DecodeImage(const QString& path)
{
    ImageFileProperties properties;
    const RgbRaster raster = OpenDecoder(path) == Format::Tiff ? ReadTiff(path, properties) : ReadJpeg(path, properties);
    compression = properties.compression;
    resolutionX = properties.resolutionX;
    resolutionY = properties.resolutionY;
    if (!properties.iccProfile.empty())
    {
        profileSize = uint32_t(properties.iccProfile.size());
        profile = std::make_shared<unsigned char[]>(profileSize);
        std::copy(properties.iccProfile.begin(), properties.iccProfile.end(), profile.get());
    }
    image = BufferFromRaster(raster);
}

void ImageIO::Save(const QString& path)
{
    if (!result)
        throw ImageIOException(2);
    EncodeImage(*result, path);
    result.reset();
}

// Encodes into a new file beside the target, copies the metadata blocks there from a private copy
// of the target, and swaps the new file in only when all of it succeeded.
void ImageIO::EncodeImage(const QMImageBuffer& pixels, const QString& path) const
{
    const Format format = FormatFromPath(path);
    const RgbRaster raster = RasterFromBuffer(pixels);
    FileReplacement replacement(path);
    MetadataSourceCopy copy(replacement.TargetPath());
    try
    {
        WriteFile(format, replacement.NewPath(), raster);
        // Like a failed block copy of the platform, a file exiv2 cannot handle is saved without blocks.
        if (!CopyMetadataBlocks(copy.Path(), replacement.NewPath(), xmpRead ? &metadata : nullptr))
            WriteFile(format, replacement.NewPath(), raster);
        replacement.Commit();
    }
    catch (...)
    {
        copy.LeaveAs(LowerSuffix(path));
        throw;
    }
    copy.LeaveAs(LowerSuffix(path));
}

void ImageIO::WriteFile(Format format, const QString& path, const RgbRaster& raster) const
{
    if (format == Format::Tiff)
        WriteTiff(path, raster, TiffCompressionToWrite(compression), Properties());
    else
        WriteJpeg(path, raster, Properties());
}

ImageFileProperties ImageIO::Properties() const
{
    ImageFileProperties properties;
    properties.compression = compression;
    properties.resolutionX = resolutionX;
    properties.resolutionY = resolutionY;
    if (profile && profileSize > 0)
        properties.iccProfile.assign(profile.get(), profile.get() + profileSize);
    return properties;
}
