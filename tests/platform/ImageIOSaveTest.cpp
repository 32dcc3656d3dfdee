#include "core/image/Memory.h"
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "platform/ImageMetadata.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::unique_ptr<ImageIO> Loaded(const QString& path)
{
    auto io = std::make_unique<ImageIO>(std::chrono::milliseconds(0));
    io->Load(path);
    io->result = CopyOfBuffer(*io->image);
    return io;
}

std::shared_ptr<QMImageBuffer> Buffer16(int width, int height, const std::vector<uint16_t>& samples)
{
    auto buffer = std::make_shared<QMImageBuffer>();
    buffer->bytesPerChannel = 2;
    buffer->samplesPerPixel = 3;
    buffer->pixelBytes = 6;
    buffer->rowBytes = (width * 6 + 3) / 4 * 4;
    buffer->pixelStep = 3;
    buffer->rowStep = buffer->rowBytes / 2;
    buffer->diagonalStep = buffer->pixelStep + buffer->rowStep;
    buffer->bounds = PixelRect(0, 0, width, height);
    buffer->data = AllocateMemory(size_t(buffer->rowBytes) * height);
    buffer->ownsData = true;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * 3; ++i)
            reinterpret_cast<uint16_t*>(static_cast<char*>(buffer->data) + buffer->rowBytes * y)[i] =
                samples[size_t(y * width * 3 + i) % samples.size()];
    return buffer;
}

QString SaveError(ImageIO& io, const QString& path)
{
    try {
        io.Save(path);
    } catch (const ImageIOException& e) {
        return e.message;
    }
    return "saved";
}

TEST(ImageIOSave, SixteenBitSamplesAreScaledToFullRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scale.tif");
    WriteTiffFixture(path, [] {
        TiffFixture f;
        f.bits = 16;
        f.width = 2;
        f.height = 1;
        return f;
    }());
    auto io = Loaded(path);
    // 32768 -> 65535, 16384 -> 32768, 1 -> 2, 0 -> 0; above full scale clamps.
    io->result = Buffer16(2, 1, {32768, 16384, 1, 0, 40000, 65535});
    io->Save(path);
    const TiffContent saved = ReadTiffContent(path);
    EXPECT_EQ(saved.samples, (std::vector<uint32_t> {65535, 32768, 2, 0, 65535, 65535}));
}

TEST(ImageIOSave, JpegKeepsMetadataAndEqualsDirectQuality90Encode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.JPG");
    WriteJpegFixture(path, 37, 21, 97, 240, IccFixture());
    AddMetadataFixture(path);
    auto io = Loaded(path);
    EXPECT_EQ(io->compression, 0);
    EXPECT_EQ(io->resolutionX, 240.0);
    EXPECT_EQ(io->image->bytesPerChannel, 1);
    const std::vector<unsigned char> loaded = DecodeJpeg(path);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(Sample(*io->image, x, y, c), loaded[(y * 37 + x) * 3 + c]);

    io->Save(path);

    uint32_t width = 0;
    uint32_t height = 0;
    EXPECT_EQ(DecodeJpeg(path, &width, &height), EncodeDecodeQuality90(loaded, 37, 21));
    EXPECT_EQ(width, 37u);
    auto meta = Exiv2::ImageFactory::open(path.toStdString());
    meta->readMetadata();
    EXPECT_EQ(meta->exifData()["Exif.Photo.ExposureTime"].toString(), "1/250");
    EXPECT_EQ(meta->exifData()["Exif.GPSInfo.GPSLatitude"].toString(), "47/1 30/1 0/1");
    EXPECT_EQ(meta->iptcData()["Iptc.Application2.Caption"].toString(), "An IPTC caption");
    EXPECT_EQ(meta->xmpData()["Xmp.dc.title"].toString(), "lang=\"x-default\" An XMP title");
    EXPECT_EQ(meta->xmpData()["Xmp.xmp.CreatorTool"].toString(), "Quillmark Velarix 3");
    EXPECT_EQ(meta->comment(), "A JPEG comment");
    ASSERT_TRUE(meta->iccProfileDefined());
    const std::vector<unsigned char> icc = IccFixture();
    EXPECT_TRUE(std::equal(icc.begin(), icc.end(), meta->iccProfile()->pData_));

    ImageIO again(std::chrono::milliseconds(0));
    again.Load(path);
    EXPECT_EQ(again.resolutionX, 240.0);
    EXPECT_EQ(again.profileSize, IccFixture().size());
}

TEST(ImageIOSave, SourceWithoutXmpGetsOnlyTheCreatorTool)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.tif");
    WriteTiffFixture(path, TiffFixture());
    auto io = Loaded(path);
    io->Save(path);
    auto meta = Exiv2::ImageFactory::open(path.toStdString());
    meta->readMetadata();
    ASSERT_EQ(meta->xmpData().count(), 1);
    EXPECT_EQ(meta->xmpData()["Xmp.xmp.CreatorTool"].toString(), "Quillmark Velarix 3");
}

TEST(ImageIOSave, FollowsLinksKeepsPermissionsAndLeavesTheTemporaryCopy)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("real"));
    const QString real = dir.filePath("real/photo.TIF");
    const QString link = dir.filePath("link.TIF");
    WriteTiffFixture(real, TiffFixture());
    const QByteArray original = FileBytes(real);
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(real, link));

    auto io = Loaded(link);
    io->Save(link);

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_NE(FileBytes(real), original);
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(FileBytes(QDir::tempPath() + "/quillmark_tmp_image.tif"), original);
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList {"photo.TIF"});
}

// A failed save leaves the original byte for byte and no stray file beside it.
class FailedSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath("photo.tif");
        WriteTiffFixture(path, TiffFixture());
        AddMetadataFixture(path);
        original = FileBytes(path);
        io = Loaded(path);
    }
    void ExpectUntouched()
    {
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"photo.tif"});
    }

    QTemporaryDir dir;
    QString path;
    QByteArray original;
    std::unique_ptr<ImageIO> io;
};

TEST_F(FailedSave, EncoderErrorOnUnsupportedDepth)
{
    io->result->bytesPerChannel = 4;
    EXPECT_EQ(SaveError(*io, path), "Unsupported Bit Depth.");
    ExpectUntouched();
}

TEST_F(FailedSave, FullDisk)
{
    io->result = Buffer16(300, 200, {1, 2, 3, 30000, 5});
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = rlim_t(original.size() + 20000);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = SaveError(*io, path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(error, CodeText(7));
    ExpectUntouched();
}

TEST_F(FailedSave, MissingTargetAndWrongSuffix)
{
    EXPECT_EQ(SaveError(*io, dir.filePath("gone.tif")), CodeText(7));
    EXPECT_EQ(SaveError(*io, dir.filePath("photo.png")), CodeText(0));
    ExpectUntouched();
}

TEST_F(FailedSave, ReadOnlyFileAndFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_EQ(SaveError(*io, path), CodeText(7));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    EXPECT_EQ(SaveError(*io, path), CodeText(7));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ExpectUntouched();
}

TEST(Xmp, ReadSetsTheCreatorToolAndWriteStoresThePacket)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("x.jpg");
    WriteJpegFixture(path, 8, 8, 90, 72);
    AddMetadataFixture(path);
    Exiv2::XmpData metadata;
    ASSERT_TRUE(ReadXmp(path, metadata));
    EXPECT_EQ(metadata["Xmp.xmp.CreatorTool"].toString(), "Quillmark Velarix 3");
    EXPECT_EQ(metadata["Xmp.dc.title"].toString(), "lang=\"x-default\" An XMP title");

    metadata["Xmp.dc.source"] = "written";
    const QString other = dir.filePath("y.jpg");
    WriteJpegFixture(other, 8, 8, 90, 72);
    ASSERT_TRUE(WriteXmp(other, metadata));
    Exiv2::XmpData back;
    ASSERT_TRUE(ReadXmp(other, back));
    EXPECT_EQ(back["Xmp.dc.source"].toString(), "written");

    Exiv2::XmpData untouched;
    untouched["Xmp.dc.source"] = "kept";
    EXPECT_FALSE(ReadXmp(dir.filePath("missing.jpg"), untouched));
    EXPECT_EQ(untouched["Xmp.dc.source"].toString(), "kept");
}
} // namespace
