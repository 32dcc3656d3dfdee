#include "core/image/Memory.h"
#include "platform/FileReplacement.h"
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "platform/ImageMetadata.h"
#include "platform/OpenFolder.h"
#include "platform/PendingFile.h"
#include "platform/TemporaryImageCopy.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/LongNames.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/SwappableFolder.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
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

// Every sample value, full scale and above it included, is written as (v * 65535 + 16384) >> 15,
// clamped to 65535.
TEST(ImageIOSave, EverySixteenBitValueIsScaledByTheFormula)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("every.tif");
    WriteTiffFixture(path, [] {
        TiffFixture f;
        f.bits = 16;
        f.width = 1024;
        f.height = 64;
        return f;
    }());
    auto io = Loaded(path);
    std::vector<uint16_t> every(65536);
    for (uint32_t v = 0; v < every.size(); ++v)
        every[v] = uint16_t(v);
    io->result = Buffer16(1024, 64, every);
    io->Save(path);
    const TiffContent saved = ReadTiffContent(path);
    ASSERT_EQ(saved.samples.size(), size_t(1024) * 64 * 3);
    for (size_t i = 0; i < saved.samples.size(); ++i) {
        const uint64_t v = i % 65536;
        ASSERT_EQ(saved.samples[i], std::min<uint64_t>((v * 65535 + 16384) >> 15, 65535)) << v;
    }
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

// The temporary copy takes its name in the place of an own leftover only: in a folder that every
// user may write to (sticky, as /tmp), whatever else has that name (another user's file, a link, a
// pipe, a folder) stays as it was and is named on stderr. Nothing there is opened: a pipe would
// block a reader until a writer comes.
TEST(ImageIOSave, TemporaryCopyReplacesOnlyAnOwnRegularFile)
{
    QTemporaryDir dir;
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    velarix::test::ScopedVariable temporaryFolder("TMPDIR", shared.path());
    const QString path = dir.filePath("photo.tif");
    const QString other = dir.filePath("other.tif");
    const QString copy = shared.filePath("quillmark_tmp_image.tif");
    WriteTiffFixture(path, TiffFixture());
    WriteBytes(other, "other file");
    const auto usersFile = [&copy](const passwd* user) {
        WriteBytes(copy, "a file of the user's");
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(::chown(QFile::encodeName(copy).constData(), user->pw_uid, user->pw_gid), 0);
    };
    const struct
    {
        const char* name;
        std::function<void()> place;
        bool replaced;
        // Only root may give a file to another user.
        bool onlyAsRoot;
    } cases[] = {
        {"an own leftover", [&] { usersFile(::getpwuid(::geteuid())); }, true, false},
        {"another user's file", [&] { usersFile(::getpwnam("nobody")); }, false, true},
        {"a link", [&] { ASSERT_TRUE(QFile::link(other, copy)); }, false, false},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(copy).constData(), 0600), 0); }, false, false},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(copy)); }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onlyAsRoot && ::geteuid() != 0)
            continue;
        QDir().rmdir(copy);
        QFile::remove(copy);
        c.place();
        struct stat placed
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &placed), 0);
        const QByteArray placedBytes = S_ISREG(placed.st_mode) ? FileBytes(copy) : QByteArray();
        const QByteArray original = FileBytes(path);
        auto io = Loaded(path);
        testing::internal::CaptureStderr();
        auto saving = std::async(std::launch::async, [&] { io->Save(path); });
        if (saving.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ::close(::open(QFile::encodeName(copy).constData(), O_WRONLY | O_NONBLOCK));
            saving.wait();
            testing::internal::GetCapturedStderr();
            FAIL() << "the save waited at the pipe";
        }
        saving.get();
        const std::string errors = testing::internal::GetCapturedStderr();

        struct stat left
        {
        };
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &left), 0);
        if (c.replaced) {
            EXPECT_TRUE(S_ISREG(left.st_mode));
            EXPECT_EQ(FileBytes(copy), original);
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(left.st_ino, placed.st_ino);
            EXPECT_EQ(left.st_mode, placed.st_mode);
            EXPECT_EQ(left.st_uid, placed.st_uid);
            if (S_ISREG(placed.st_mode)) {
                EXPECT_EQ(FileBytes(copy), placedBytes);
            }
            EXPECT_NE(errors.find(copy.toStdString()), std::string::npos) << errors;
        }
        EXPECT_EQ(FileBytes(other), "other file");
    }
}

// The photo's folder is swapped for a link to another folder, or renamed with a link to another
// folder put in its place, after the photo was judged and before the new file takes its place: the
// save stays in the folder it judged, under whatever name that folder now has, and nothing lands in
// the other one.
TEST(ImageIOSave, StaysInTheFolderItJudgedWhenTheFolderIsMovedMeanwhile)
{
    using velarix::test::SwappableFolder;
    const struct
    {
        const char* name;
        // Moves the folder; answers where it is now, empty when it could not.
        std::function<QString(SwappableFolder&)> move;
    } cases[] = {
        {"swapped for a link", [](SwappableFolder& folder) { return folder.Exchange() ? folder.Folder() : QString(); }},
        {"renamed, a link in its place",
         [](SwappableFolder& folder) {
             const QString moved = folder.Path() + "-moved";
             return QDir().rename(folder.Path(), moved) && QFile::link(folder.Other(), folder.Path()) ? moved
                                                                                                      : QString();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        SwappableFolder folder(dir.filePath("photos"));
        const QString path = folder.FilePath("photo.tif");
        WriteTiffFixture(path, TiffFixture());
        const QByteArray original = FileBytes(path);
        auto io = Loaded(path);
        QString judged;
        SetBeforePlacingPhotoForTesting([&] { judged = c.move(folder); });
        const QString error = SaveError(*io, path);
        SetBeforePlacingPhotoForTesting({});

        ASSERT_FALSE(judged.isEmpty());
        EXPECT_EQ(folder.OtherEntries(), QStringList());
        EXPECT_EQ(error, "saved");
        EXPECT_EQ(QDir(judged).entryList(QDir::Files | QDir::Hidden), QStringList {"photo.tif"});
        EXPECT_NE(FileBytes(judged + "/photo.tif"), original);
    }
}

// The photo's folder is swapped for a link to another folder that holds a photo of the same name,
// after the photo was opened and before its pixels are read: the load reads only the photo it
// opened, its pixels and its metadata, and a save through the path, which now leads to the other
// folder, leaves that folder's photo as it was.
TEST(ImageIOLoad, ReadsTheOneFileItOpenedWhenTheFolderIsSwappedMeanwhile)
{
    using velarix::test::SwappableFolder;
    QTemporaryDir dir;
    SwappableFolder folder(dir.filePath("photos"));
    const QString path = folder.FilePath("photo.tif");
    TiffFixture photo;
    photo.width = 7;
    WriteTiffFixture(path, photo);
    TiffFixture others = photo;
    others.width = 9;
    const QString other = folder.Other() + "/photo.tif";
    WriteTiffFixture(other, others);
    AddMetadataFixture(other);
    const QByteArray othersBytes = FileBytes(other);
    ImageIO io;
    bool swapped = false;
    SetBeforeDecodingForTesting([&] { swapped = folder.Exchange(); });
    io.Load(path);
    SetBeforeDecodingForTesting({});

    ASSERT_TRUE(swapped);
    EXPECT_EQ(io.image->bounds.Width(), 7);
    EXPECT_EQ(io.metadata.findKey(Exiv2::XmpKey("Xmp.dc.title")), io.metadata.end());
    io.result = CopyOfBuffer(*io.image);
    EXPECT_THROW(io.Save(path), ImageIOException);
    EXPECT_EQ(FileBytes(other), othersBytes);
}

// On a file system that cannot make a file without a name, the new file has a name in the photo's
// folder from the start. Whoever may write that folder swaps the name for a link to a file of
// another folder, while the pixels are written or just before the new file takes the photo's
// place: the file the link leads to stays as it was, since the new file is written only through
// its own descriptor, and the save ends saved, with the new file in the photo's place, or unsaved,
// never saved with the link in the photo's place.
TEST(ImageIOSave, APendingNameSwappedForALinkLeadsNoWriteElsewhere)
{
    const struct
    {
        const char* name;
        void (*hook)(std::function<void()>);
    } steps[] = {
        {"while the pixels are written", &SetBeforeEncodingForTesting},
        {"before the new file takes its place", &SetBeforePlacingPhotoForTesting},
    };
    MakeNamedPendingFilesForTesting(true);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        QTemporaryDir dir;
        ASSERT_TRUE(QDir().mkpath(dir.filePath("photos")) && QDir().mkpath(dir.filePath("elsewhere")));
        const QString path = dir.filePath("photos/photo.tif");
        WriteTiffFixture(path, TiffFixture());
        const QString victim = dir.filePath("elsewhere/precious");
        WriteBytes(victim, "precious");
        auto io = Loaded(path);
        QStringList swapped;
        step.hook([&] {
            const QDir photos(dir.filePath("photos"));
            for (const QString& pending : photos.entryList({".photo.tif.velarix-save-*"}, QDir::Files | QDir::Hidden)) {
                if (QFile::remove(photos.filePath(pending)) && QFile::link(victim, photos.filePath(pending)))
                    swapped << pending;
            }
        });
        const QString error = SaveError(*io, path);
        step.hook({});

        EXPECT_EQ(swapped.size(), 1);
        EXPECT_EQ(FileBytes(victim), "precious");
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << error.toStdString();
        if (error == "saved") {
            auto saved = Loaded(path);
            EXPECT_TRUE(saved->image);
        }
    }
    MakeNamedPendingFilesForTesting(false);
}

// The photo's name is swapped for a link to another image with metadata of its own after the photo
// was judged: the name no longer holds the judged file when the new file would take its place, so
// the save is refused; the photo, the other image and the link stay as they were.
TEST(ImageIOSave, APhotoNameSwappedMeanwhileIsRefusedAndBothFilesStay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    WriteTiffFixture(path, TiffFixture());
    const QString other = dir.filePath("other.tif");
    WriteTiffFixture(other, TiffFixture());
    AddMetadataFixture(other);
    const QByteArray photoBytes = FileBytes(path);
    const QByteArray otherBytes = FileBytes(other);
    const QString aside = dir.filePath("photo.tif.aside");
    auto io = Loaded(path);
    bool swapped = false;
    SetBeforeEncodingForTesting([&] { swapped = QFile::rename(path, aside) && QFile::link(other, path); });
    const QString error = SaveError(*io, path);
    SetBeforeEncodingForTesting({});

    EXPECT_TRUE(swapped);
    EXPECT_EQ(error, CodeText(7));
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), other);
    EXPECT_EQ(FileBytes(aside), photoBytes);
    EXPECT_EQ(FileBytes(other), otherBytes);
}

// What a save reads of the photo (its former content, its metadata blocks) comes from the file it
// judged, through the path of its descriptor, whatever the photo's name leads to by then: the blocks
// of the image the name was swapped for are not copied, though they are there to be read by name.
TEST(FileReplacement, ReadsTheJudgedFileNotWhatItsNameNowLeadsTo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    WriteTiffFixture(path, TiffFixture());
    const QString other = dir.filePath("other.tif");
    WriteTiffFixture(other, TiffFixture());
    AddMetadataFixture(other);
    const QByteArray photoBytes = FileBytes(path);
    const FileReplacement replacement(path, std::nullopt);
    ASSERT_TRUE(QFile::rename(path, dir.filePath("photo.tif.aside")) && QFile::link(other, path));

    const auto copiedBlocks = [&](const QString& source) {
        std::vector<unsigned char> file(photoBytes.begin(), photoBytes.end());
        EXPECT_TRUE(CopyMetadataBlocks(source, file, nullptr));
        auto image = Exiv2::ImageFactory::open(file.data(), file.size());
        image->readMetadata();
        return image->xmpData().findKey(Exiv2::XmpKey("Xmp.dc.title")) != image->xmpData().end() ||
               image->exifData().findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude")) != image->exifData().end();
    };
    EXPECT_TRUE(copiedBlocks(path));
    EXPECT_FALSE(copiedBlocks(replacement.TargetPath()));
    EXPECT_EQ(FileBytes(replacement.TargetPath()), photoBytes);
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
    velarix::test::RunUnprivileged([](const QString& folder) {
        const QString photo = folder + "/photo.tif";
        WriteTiffFixture(photo, TiffFixture());
        const QByteArray before = FileBytes(photo);
        auto own = Loaded(photo);
        ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0444), 0);
        EXPECT_EQ(SaveError(*own, photo), CodeText(7));
        ASSERT_EQ(::chmod(QFile::encodeName(photo).constData(), 0644), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        EXPECT_EQ(SaveError(*own, photo), CodeText(7));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        EXPECT_EQ(FileBytes(photo), before);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"photo.tif"});
    });
}

TEST_F(FailedSave, ReadOnlyPhotoIsRefusedToEveryUser)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    EXPECT_EQ(SaveError(*io, path), CodeText(7));
    ExpectUntouched();
}

TEST_F(FailedSave, PhotoReplacedSinceTheLoadIsLeftAsTheOtherProgramMadeIt)
{
    struct Replacement
    {
        const char* name;
        std::function<void(const QString& path, const QByteArray& other)> replace;
    };
    const Replacement replacements[] = {
        {"renamed over it",
         [](const QString& p, const QByteArray& other) {
             WriteBytes(p + ".new", other);
             ASSERT_EQ(::rename(QFile::encodeName(p + ".new").constData(), QFile::encodeName(p).constData()), 0);
         }},
        {"rewritten in place", [](const QString& p, const QByteArray& other) { WriteBytes(p, other); }},
        {"changed at the same size",
         [](const QString& p, const QByteArray&) {
             const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0), 0);
         }},
    };
    // The object's own save is what it knows of the file afterwards, so it may save again.
    io->Save(path);
    io->result = CopyOfBuffer(*io->image);
    io->Save(path);

    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.name);
        WriteBytes(path, original);
        io = Loaded(path);
        r.replace(path, original + "other program");
        const QByteArray other = FileBytes(path);

        EXPECT_EQ(SaveError(*io, path), CodeText(7));

        EXPECT_EQ(FileBytes(path), other);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"photo.tif"});
    }
}

// Saves whose copy of the former photo goes through a buffer of this process, as between two file
// systems.
class BufferCopySave : public FailedSave
{
protected:
    void SetUp() override
    {
        FailedSave::SetUp();
        CopyThroughBufferForTesting(true);
    }
    void TearDown() override { CopyThroughBufferForTesting(false); }
};

// A copy buffer that cannot be had fails the save as a failed copy does, and the next save goes on.
TEST_F(BufferCopySave, ABufferThatCannotBeHadFailsTheSaveWithTheCopysCode)
{
    velarix::test::FailAllocationsOfAtLeast(size_t(4) << 20);
    const QString error = SaveError(*io, path);
    const bool refused = velarix::test::LargeAllocationFailed();
    velarix::test::FailAllocationsOfAtLeast(0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(error, CodeText(7));
    ExpectUntouched();

    io->Save(path);
    EXPECT_NE(FileBytes(path), original);
    EXPECT_EQ(FileBytes(QDir::tempPath() + "/quillmark_tmp_image.tif"), original);
}

TEST(ImageIOSave, KeepsTheOwnerAndGroupOfThePhoto)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    WriteTiffFixture(path, TiffFixture());
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);

    auto io = Loaded(path);
    io->Save(path);

    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, nobody->pw_gid);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
}

// The name of a file that a killed save of photo.tif leaves beside it.
const QRegularExpression LeftoverForm("^\\.photo\\.tif\\.velarix-save-[A-Za-z0-9]{6}$");

// Saves the photo that the parent loaded, after telling it through the pipe; killed on the way.
[[noreturn]] void SaveInChild(ImageIO& io, const QString& photo, const QString& temporaryFolder, int saving)
{
    ::setenv("TMPDIR", QFile::encodeName(temporaryFolder).constData(), 1);
    int status = 1;
    try {
        if (::write(saving, "x", 1) == 1) {
            io.Save(photo);
            status = 0;
        }
    } catch (...) {
    }
    ::_exit(status);
}

TEST(ImageIOSave, KilledInTheMiddleLeavesThePhotoWholeAndNothingBeside)
{
    QTemporaryDir photos;
    QTemporaryDir temporary;
    QTemporaryDir reference;
    const int unnamed = ::open(QFile::encodeName(photos.path()).constData(), O_TMPFILE | O_RDWR, 0600);
    if (unnamed < 0)
        GTEST_SKIP() << "the file system has no unnamed files";
    ::close(unnamed);
    const QString photo = photos.filePath("photo.tif");
    TiffFixture large;
    large.width = 800;
    large.height = 600;
    large.bits = 16;
    WriteTiffFixture(photo, large);
    const QByteArray original = FileBytes(photo);
    // What a whole save makes of the photo, and how long it takes.
    const QString copy = reference.filePath("photo.tif");
    WriteBytes(copy, original);
    auto whole = Loaded(copy);
    QElapsedTimer clock;
    clock.start();
    whole->Save(copy);
    const qint64 saveNanoseconds = clock.nsecsElapsed();
    const QByteArray saved = FileBytes(copy);
    ASSERT_NE(saved, original);

    std::unique_ptr<ImageIO> io;
    int interrupted = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        if (!io || FileBytes(photo) != original) {
            WriteBytes(photo, original);
            io = Loaded(photo);
        }
        int saving[2];
        ASSERT_EQ(::pipe(saving), 0);
        std::fflush(stdout);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            SaveInChild(*io, photo, temporary.path(), saving[1]);
        ::close(saving[1]);
        char started = 0;
        ASSERT_EQ(::read(saving[0], &started, 1), 1);
        ::close(saving[0]);
        std::this_thread::sleep_for(std::chrono::nanoseconds(saveNanoseconds * round / 20));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const QByteArray now = FileBytes(photo);
        EXPECT_TRUE(now == original || now == saved);
        interrupted += now == original ? 1 : 0;
        // A kill between naming the finished file and renaming it over the photo leaves that file;
        // the next save removes it, so there is never more than one.
        const QStringList beside = QDir(photos.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(beside.contains("photo.tif"));
        const QStringList leftovers = beside.filter(LeftoverForm);
        EXPECT_LE(leftovers.size(), 1);
        EXPECT_EQ(beside.size(), 1 + leftovers.size()) << beside.join(' ').toStdString();
        const QStringList left = QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty() || left == QStringList {"quillmark_tmp_image.tif"}) << left.join(' ').toStdString();
    }
    EXPECT_GT(interrupted, 0);

    WriteBytes(photo, original);
    Loaded(photo)->Save(photo);
    EXPECT_EQ(FileBytes(photo), saved);
    EXPECT_EQ(QDir(photos.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"photo.tif"});
}

TEST(ImageIOSave, RemovesOnlyLeftoversOfItsOwnFormThatNoSaveHolds)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.tif");
    WriteTiffFixture(photo, TiffFixture());
    const QStringList staying = {
        ".photo.tif.velarix-save-Held01", // a save that is still writing holds it
        ".photo.tif.Ab12Cd",              // a copy or sync tool's file in progress
        ".photo.tif.velarix-save-Ab12C",
        ".photo.tif.velarix-save-Ab12Cd7",
        ".photo.tif.velarix-save-Ab-2Cd",
        ".other.tif.velarix-save-Ab12Cd",
        "photo.tif.velarix-save-Ab12Cd",
    };
    const QString leftover = ".photo.tif.velarix-save-Ab12Cd";
    for (const QString& name : staying + QStringList {leftover, "target"})
        WriteBytes(dir.filePath(name), "x");
    const QString link = ".photo.tif.velarix-save-Link01";
    ASSERT_TRUE(QFile::link(dir.filePath("target"), dir.filePath(link)));
    const int held = ::open(QFile::encodeName(dir.filePath(staying[0])).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const QStringList all = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);

    auto io = Loaded(photo);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), all);
    io->Save(photo);
    ::close(held);

    QStringList expected = all;
    expected.removeOne(leftover);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
}

// In a private mount namespace, with a folder of its own over /home: her photo, which another user
// has also linked (a hard link) into his folder, is loaded by root; then her photo folder is
// swapped for a link of hers to his folder. Root's save reaches the folder by the load's rule and
// refuses, naming the link; his folder's entry stays the same file with the same bytes. The
// step's number where it failed, said on stderr; 0 when all held.
int SaveThroughHerSwappedFolder()
{
    const auto fail = [](int step, const char* what) {
        std::fprintf(stderr, "step %d: %s (%s)\n", step, what, std::strerror(errno));
        return step;
    };
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/home", "tmpfs", 0, "mode=0755") != 0)
        return fail(1, "the private mounts");
    const passwd* daemon = ::getpwnam("daemon");
    if (!daemon)
        return fail(2, "no user daemon");
    const uid_t her = daemon->pw_uid;
    const passwd* bin = ::getpwnam("bin");
    if (!bin)
        return fail(2, "no user bin");
    const uid_t his = bin->pw_uid;
    for (const auto& [folder, owner] : {std::pair("/home/her", her), std::pair("/home/her/photos", her),
                                        std::pair("/home/him", his), std::pair("/home/him/shared", his)}) {
        if (::mkdir(folder, 0755) != 0 || ::chown(folder, owner, owner) != 0)
            return fail(3, folder);
    }
    const QString photo = "/home/her/photos/photo.tif";
    WriteTiffFixture(photo, TiffFixture());
    if (::chown("/home/her/photos/photo.tif", her, her) != 0 ||
        ::link("/home/her/photos/photo.tif", "/home/him/shared/photo.tif") != 0)
        return fail(4, "the photo and its link");
    const QByteArray bytes = FileBytes(photo);
    struct stat before
    {
    };
    ::stat("/home/him/shared/photo.tif", &before);

    auto io = Loaded(photo);
    if (::rename("/home/her/photos", "/home/her/photos.aside") != 0 ||
        ::symlink("/home/him/shared", "/home/her/photos") != 0 || ::lchown("/home/her/photos", her, her) != 0)
        return fail(5, "the swap");
    const QString said = SaveError(*io, photo);

    struct stat after
    {
    };
    if (said != "Running as root, the link /home/her/photos is not followed: user daemon placed it, and what it "
                "leads to belongs to user bin. Run the batch as user bin, or give root a copy of its own.") {
        std::fprintf(stderr, "the save said: %s\n", qPrintable(said));
        return 6;
    }
    if (::stat("/home/him/shared/photo.tif", &after) != 0 || after.st_ino != before.st_ino ||
        FileBytes("/home/him/shared/photo.tif") != bytes)
        return fail(7, "his entry changed");
    return 0;
}

TEST(ImageIOSave, AsRootAFolderSwappedForALinkToAnotherUsersFolderIsRefused)
{
    if (::geteuid() != 0 || !velarix::test::CanMakePrivateMounts())
        GTEST_SKIP() << "needs root and private mount namespaces";
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(SaveThroughHerSwappedFolder());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the step on stderr";
}

// A photo of any name the folder takes is saved, through an unnamed new file and through a named one
// (as on a file system without unnamed files), and nothing is left beside it.
TEST(ImageIOSave, PhotosOfNamesUpToTheFoldersLimitAreSaved)
{
    for (const bool named : {false, true}) {
        MakeNamedPendingFilesForTesting(named);
        for (const QString& name : velarix::test::LongNames(".tif")) {
            SCOPED_TRACE(
                QString("%1 bytes, %2, %3").arg(name.toUtf8().size()).arg(name.left(1)).arg(named).toStdString());
            QTemporaryDir dir;
            const QString path = dir.filePath(name);
            TiffFixture sixteenBits;
            sixteenBits.bits = 16;
            WriteTiffFixture(path, sixteenBits);
            auto io = Loaded(path);
            std::fill_n(static_cast<uint16_t*>(io->result->data), 3, uint16_t(32768));
            EXPECT_EQ(SaveError(*io, path), "saved");
            EXPECT_EQ(Sample(*Loaded(path)->image, 0, 0, 0), 32768u);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {name});
        }
    }
    MakeNamedPendingFilesForTesting(false);
}

// A file system that reports a longer limit than it takes refuses the new file's name: the save says
// that the name was not taken, and the photo stays as it was with nothing beside it.
TEST(ImageIOSave, ANameTheFileSystemDoesNotTakeIsSaidSo)
{
    const QString refused = "Unable to write image: the file system of its folder does not take the name of the new "
                            "file beside it. A shorter name may help.";
    SetNameLimitForTesting(300);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named);
        MakeNamedPendingFilesForTesting(named);
        QTemporaryDir dir;
        const QString name = velarix::test::NameOfBytes("x", 255, ".tif");
        const QString path = dir.filePath(name);
        WriteTiffFixture(path, TiffFixture());
        const QByteArray original = FileBytes(path);
        auto io = Loaded(path);
        EXPECT_EQ(SaveError(*io, path), refused);
        EXPECT_EQ(FileBytes(path), original);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {name});
    }
    MakeNamedPendingFilesForTesting(false);
    SetNameLimitForTesting(0);
}

// What a killed save of a photo of a long name leaves is named with the photo's name cut to fit the
// folder (234 of its 255 bytes, whole letters): the next save removes it.
TEST(ImageIOSave, ALeftoverOfALongNameIsRemoved)
{
    const struct
    {
        const char* name;
        QString photo;
        QString leftover;
    } rows[] = {
        {"ASCII", velarix::test::NameOfBytes("x", 255, ".tif"), "." + QString(234, u'x') + ".velarix-save-Ab12Cd"},
        // 117 letters of two bytes are 234 bytes.
        {"Cyrillic", velarix::test::NameOfBytes(velarix::test::CyrillicLetter(), 255, ".tif"),
         "." + velarix::test::CyrillicLetter().repeated(117) + ".velarix-save-Ab12Cd"},
        // 78 letters of three bytes are 234 bytes.
        {"Chinese", velarix::test::NameOfBytes(velarix::test::ChineseLetter(), 255, ".tif"),
         "." + velarix::test::ChineseLetter().repeated(78) + ".velarix-save-Ab12Cd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString photo = dir.filePath(row.photo);
        WriteTiffFixture(photo, TiffFixture());
        WriteBytes(dir.filePath(row.leftover), "x");
        ASSERT_TRUE(QFileInfo::exists(dir.filePath(row.leftover)));
        Loaded(photo)->Save(photo);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {row.photo});
    }
}

// The names of the files in folder, hidden ones included, in order, separated by blanks.
std::string FileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// A leftover of another user stays wherever the folder would let the save remove it: as root, in a
// shared folder with the sticky bit, and as an ordinary user in a folder of its own.
TEST(ImageIOSave, LeavesTheLeftoversOfOtherUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may make a file of another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const QString own = ".photo.tif.velarix-save-Own123";
    const QString others = ".photo.tif.velarix-save-Other1";

    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString photo = shared.filePath("photo.tif");
    WriteTiffFixture(photo, TiffFixture());
    WriteBytes(shared.filePath(own), "x");
    WriteBytes(shared.filePath(others), "x");
    ASSERT_EQ(::chown(QFile::encodeName(shared.filePath(others)).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    Loaded(photo)->Save(photo);
    EXPECT_EQ(FileNames(shared.path()), ".photo.tif.velarix-save-Other1 photo.tif");

    velarix::test::RunUnprivileged(
        [&](const QString& folder) {
            // Root's leftover, which the user may read and so lock.
            WriteBytes(folder + '/' + others, "x");
            ASSERT_EQ(::chmod(QFile::encodeName(folder + '/' + others).constData(), 0644), 0);
        },
        [&](const QString& folder) {
            const QString userPhoto = folder + "/photo.tif";
            WriteTiffFixture(userPhoto, TiffFixture());
            WriteBytes(folder + '/' + own, "x");
            Loaded(userPhoto)->Save(userPhoto);
            EXPECT_EQ(FileNames(folder), ".photo.tif.velarix-save-Other1 photo.tif");
        });
}
} // namespace
