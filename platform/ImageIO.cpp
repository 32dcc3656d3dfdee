#include "platform/ImageIO.h"

#include "platform/FileReplacement.h"
#include "platform/ImageBufferRowSource.h"
#include "platform/ImageBufferRowTarget.h"
#include "platform/ImageIOException.h"
#include "platform/ImageMetadata.h"
#include "platform/JpegCodec.h"
#include "platform/TemporaryImageCopy.h"
#include "platform/TiffCodec.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <unistd.h>

namespace {
QString LowerSuffix(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// The decoder is chosen by the file's first bytes, read through its descriptor, whatever its
// suffix. Nothing when the file cannot be read or is empty; a file with other bytes throws code 0.
std::optional<int> SniffFormat(int fd)
{
    QByteArray head(4, '\0');
    ssize_t got = -1;
    do
        got = ::pread(fd, head.data(), size_t(head.size()), 0);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return std::nullopt;
    head.truncate(got);
    if (head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4) || head == QByteArray("II+\0", 4) ||
        head == QByteArray("MM\0+", 4))
        return 1;
    if (head.startsWith("\xFF\xD8\xFF"))
        return 2;
    if (head.isEmpty())
        return std::nullopt;
    throw ImageIOException(0);
}

std::function<void()> beforeDecodingForTesting;
std::function<void()> beforeEncodingForTesting;

int TiffCompressionToWrite(int32_t compressionRead)
{
    return compressionRead == 1 || compressionRead == 8 ? compressionRead : 5;
}
} // namespace

ImageIO::ImageIO(std::chrono::milliseconds openRetryPeriod)
    : openRetryPeriod(openRetryPeriod)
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

// The file is opened once, and its pixels, its identity and its metadata are all read from that
// one file.
void ImageIO::Load(const QString& path)
{
    FormatFromPath(path);
    fileName = QFileInfo(path).fileName();
    std::optional<FileForReading> file;
    const Format format = OpenDecoder(path, file);
    if (beforeDecodingForTesting)
        beforeDecodingForTesting();
    DecodeImage(*file, format);
    xmpRead = ReadXmp(file->Path(), metadata);
}

// Opens the file into file. A file that is missing, unreadable or empty is tried again until the
// retry period has passed, sleeping between tries; one that holds other bytes than an image, or
// that is no regular file, is refused at once.
ImageIO::Format ImageIO::OpenDecoder(const QString& path, std::optional<FileForReading>& file) const
{
    using Clock = RetryClock::Clock;
    const Clock::time_point deadline = retryClock->Now() + openRetryPeriod;
    for (;;) {
        file.emplace(path);
        if (!file->Refusal().isEmpty())
            throw ImageIOException(file->Refusal());
        if (const std::optional<int> format = file->IsOpen() ? SniffFormat(file->Descriptor()) : std::nullopt)
            return Format(*format);
        const Clock::time_point now = retryClock->Now();
        if (now >= deadline)
            throw ImageIOException(1);
        retryClock->Sleep(std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(50)));
    }
}

void ImageIO::DecodeImage(const FileForReading& file, Format format)
{
    ImageFileProperties properties;
    ImageBufferRowTarget target;
    knownFile = FileIdentity::OfDescriptor(file.Descriptor());
    if (format == Format::Tiff)
        ReadTiff(file.Path(), properties, target);
    else
        ReadJpeg(file.Path(), properties, target);
    compression = properties.compression;
    resolutionX = properties.resolutionX;
    resolutionY = properties.resolutionY;
    if (!properties.iccProfile.empty()) {
        profileSize = uint32_t(properties.iccProfile.size());
        profile = std::make_shared<unsigned char[]>(profileSize);
        std::copy(properties.iccProfile.begin(), properties.iccProfile.end(), profile.get());
    }
    image = std::move(target.buffer);
}

void SetBeforeDecodingForTesting(std::function<void()> action)
{
    beforeDecodingForTesting = std::move(action);
}

void SetBeforeEncodingForTesting(std::function<void()> action)
{
    beforeEncodingForTesting = std::move(action);
}

void ImageIO::Save(const QString& path)
{
    if (!result)
        throw ImageIOException(2);
    knownFile = EncodeImage(*result, path);
    result.reset();
}

// Encodes into a new file beside the target, with the target's metadata blocks, and swaps the new
// file in only when all of it succeeded; answers what the target is then. The target's former
// content is copied to the temporary folder on a thread of its own while the pixels are written;
// the save fails when that copy does. The copy and the blocks are read from the target as it was
// opened when it was judged, which stays as it is until the swap.
FileIdentity ImageIO::EncodeImage(const QMImageBuffer& pixels, const QString& path) const
{
    const Format format = FormatFromPath(path);
    if (pixels.bytesPerChannel != 1 && pixels.bytesPerChannel != 2)
        throw ImageIOException(QStringLiteral("Unsupported Bit Depth."));
    const ImageBufferRowSource source(pixels);
    FileReplacement replacement(path, knownFile);
    TemporaryImageCopy copy(replacement.TargetPath());
    // Like a failed block copy of the platform, a file exiv2 cannot handle is saved without blocks.
    const MetadataAdder addMetadata = [&](std::vector<unsigned char>& file) {
        CopyMetadataBlocks(replacement.TargetPath(), file, xmpRead ? &metadata : nullptr);
    };
    try {
        if (beforeEncodingForTesting)
            beforeEncodingForTesting();
        if (format == Format::Tiff)
            WriteTiff(replacement.NewDescriptor(), source, TiffCompressionToWrite(compression), Properties(),
                      addMetadata);
        else
            WriteJpeg(replacement.NewDescriptor(), source, Properties(), addMetadata);
        copy.Finish();
        const FileIdentity written = replacement.Commit();
        copy.LeaveAs(LowerSuffix(path));
        return written;
    } catch (...) {
        copy.LeaveAs(LowerSuffix(path));
        throw;
    }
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
