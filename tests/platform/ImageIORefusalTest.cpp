/*
 * Checks that ImageIO::Load refuses bad input with an exact message, leaves no image behind and
 * never changes the file, then checks several cases of how a path is opened. A parameterised table
 * from BadInputs builds each bad file in a temporary folder, and one test body loads it and
 * compares the outcome. Further tests cover paths that are no regular file, root following only
 * links that the owner of the link's target placed, suffix case and content sniffing, reduced TIFF
 * pages, how often a refused file is opened, and how long a missing file is retried. OpenCounter
 * counts opens through kernel events. SleepCountingClock replaces real time, so the retry period
 * is measured without waiting.
 */
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// These texts are compared literally, so the loader's wording and these constants must change
// together.
const QString Corrupt = "The image may be corrupt.";
const QString MultiPage = "Multi-page TIFF images are not supported.";

// Starts from the default 7 by 5 RGB fixture and applies one change to it.
TiffFixture Tiff(std::function<void(TiffFixture&)> change)
{
    TiffFixture fixture;
    change(fixture);
    return fixture;
}

struct BadInput
{
    const char* name;
    const char* fileName;
    std::function<void(const QString&)> make; // nothing: the file does not exist
    QString expected;
};

// Keeps the leading fraction of the bytes: 0.5 of a 1000-byte file leaves 500.
void Truncate(const QString& path, double keep)
{
    const QByteArray bytes = FileBytes(path);
    WriteBytes(path, bytes.left(qsizetype(bytes.size() * keep)));
}

std::vector<BadInput> BadInputs()
{
    // Wraps a fixture change as a maker that takes the path, so a row can either write a TIFF
    // fixture or run its own code.
    auto tiff = [](std::function<void(TiffFixture&)> change) {
        return [change](const QString& path) { WriteTiffFixture(path, Tiff(change)); };
    };
    // The unchanged default fixture is a valid TIFF, so the SuffixPng and NoSuffix rows are
    // refused by their names alone.
    auto none = [](TiffFixture&) {};
    return {
        {"SuffixPng", "photo.png", tiff(none), CodeText(0)},
        {"NoSuffix", "photo", tiff(none), CodeText(0)},
        // Missing, empty or not to be opened: perhaps still being written by another program.
        {"Missing", "missing.tif", nullptr, CodeText(1)},
        {"Empty", "empty.tif", [](const QString& p) { WriteBytes(p, {}); }, CodeText(1)},
        {"Folder", "folder.tif", [](const QString& p) { QDir().mkdir(p); }, "The file is a folder, not an image file."},
        // Readable bytes without the signature of a TIFF or JPEG.
        {"Text", "photo.tif", [](const QString& p) { WriteBytes(p, "not an image"); }, CodeText(0)},
        {"TwoBytes", "two.jpg", [](const QString& p) { WriteBytes(p, "II"); }, CodeText(0)},
        {"Png", "png.tif", [](const QString& p) { WriteBytes(p, QByteArray("\x89PNG\r\n\x1a\n", 8)); }, CodeText(0)},
        {"TiffHeaderOnly", "header.tif", [](const QString& p) { WriteBytes(p, QByteArray("II*\0\x08\0\0\0", 8)); },
         Corrupt},
        {"TruncatedTiff", "cut.tif",
         [tiff](const QString& p) {
             // At 40 by 40 with 2-row strips, the data spans 20 LZW strips, and cutting the file
             // in half removes part of what the file declares.
             tiff([](TiffFixture& f) { f.width = 40, f.height = 40, f.compression = COMPRESSION_LZW; })(p);
             Truncate(p, 0.5);
         },
         Corrupt},
        {"TruncatedJpeg", "cut.jpg",
         [](const QString& p) {
             WriteJpegFixture(p, 64, 64, 90, 72);
             Truncate(p, 0.6);
         },
         Corrupt},
        {"Grey", "grey.tif", tiff([](TiffFixture& f) { f.samples = 1, f.photometric = PHOTOMETRIC_MINISBLACK; }),
         CodeText(4)},
        {"Palette", "palette.tif", tiff([](TiffFixture& f) { f.samples = 1, f.photometric = PHOTOMETRIC_PALETTE; }),
         CodeText(4)},
        {"Cmyk", "cmyk.tif", tiff([](TiffFixture& f) { f.samples = 4, f.photometric = PHOTOMETRIC_SEPARATED; }),
         CodeText(4)},
        {"Lab", "lab.tif", tiff([](TiffFixture& f) { f.photometric = PHOTOMETRIC_CIELAB; }), CodeText(4)},
        {"Alpha", "alpha.tif", tiff([](TiffFixture& f) { f.samples = 4, f.extraSamples = 1; }), CodeText(4)},
        {"Alpha16", "alpha16.tif", tiff([](TiffFixture& f) { f.samples = 4, f.extraSamples = 1, f.bits = 16; }),
         CodeText(4)},
        {"GreyJpeg", "grey.jpg", [](const QString& p) { WriteJpegColorSpaceFixture(p, JCS_GRAYSCALE, 1); },
         CodeText(4)},
        {"CmykJpeg", "cmyk.jpg", [](const QString& p) { WriteJpegColorSpaceFixture(p, JCS_CMYK, 4); }, CodeText(4)},
        {"Float", "float.tif", tiff([](TiffFixture& f) { f.bits = 32, f.sampleFormat = SAMPLEFORMAT_IEEEFP; }),
         CodeText(5)},
        {"HalfFloat", "half.tif", tiff([](TiffFixture& f) { f.bits = 16, f.sampleFormat = SAMPLEFORMAT_IEEEFP; }),
         CodeText(5)},
        {"Signed16", "signed.tif", tiff([](TiffFixture& f) { f.bits = 16, f.sampleFormat = SAMPLEFORMAT_INT; }),
         CodeText(5)},
        {"Unsigned32", "uint32.tif", tiff([](TiffFixture& f) { f.bits = 32; }), CodeText(5)},
        {"MissingCodec", "codec.tif",
         [tiff, none](const QString& p) {
             tiff(none)(p);
             // The compression field of the finished file is overwritten with a value for which
             // the code-6 text is expected.
             PatchTiffShortTag(p, TIFFTAG_COMPRESSION, 34712);
         },
         CodeText(6)},
        {"MultiPage", "pages.tif", tiff([](TiffFixture& f) { f.pages = 2; }), MultiPage},
        {"HugeUncompressed", "huge.tif",
         tiff([](TiffFixture& f) { f.claimedWidth = 100000, f.claimedHeight = 100000; }), Corrupt},
        {"HugeLzw", "hugelzw.tif",
         tiff([](TiffFixture& f) { f.compression = COMPRESSION_LZW, f.claimedWidth = 60000, f.claimedHeight = 60000; }),
         Corrupt},
        {"HugeJpeg", "huge.jpg",
         [](const QString& p) {
             WriteJpegFixture(p, 16, 16, 90, 72);
             PatchJpegSize(p, 65000, 65000);
         },
         Corrupt},
    };
}

class ImageIORefusal : public ::testing::TestWithParam<BadInput>
{
};

// For every row: build the file, record its bytes, load it, then require the exact text, no image
// and unchanged bytes. For Missing and Folder, the bytes before and after are both empty.
TEST_P(ImageIORefusal, GivesTheTextAndLeavesTheFileAlone)
{
    const BadInput& input = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(input.fileName);
    // A row without a maker leaves the path absent.
    if (input.make)
        input.make(path);
    const QByteArray before = FileBytes(path);

    // A zero retry period makes missing and empty files fail at once instead of being retried.
    ImageIO io(std::chrono::milliseconds(0));
    try {
        io.Load(path);
        FAIL() << "loaded";
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.message, input.expected);
    }
    EXPECT_FALSE(io.image);
    EXPECT_EQ(FileBytes(path), before);
}

// Each case is named after its row, so a failure reads as
// Inputs/ImageIORefusal.GivesTheTextAndLeavesTheFileAlone/Grey and the like.
INSTANTIATE_TEST_SUITE_P(Inputs, ImageIORefusal, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// What is no regular file at a photo's name is refused at once with its kind, before anything
// opens it again: nothing waits for a writer of a FIFO or reads a device without end, as root too,
// and the next photo loads.
TEST(ImageIOLoad, WhatIsNoRegularFileIsRefusedAtOnceWithItsKind)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.tif");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = dir.filePath("zero.jpg");
    // /dev/zero is reached through a symlink with a .jpg name, and the expected text names a
    // device, so the loader judges what the link leads to.
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    const QString socketPath = dir.filePath("socket.tif");
    // Binding a Unix socket is what leaves a socket file at the path. The socket is closed only
    // after all the loads.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray nativeSocket = QFile::encodeName(socketPath);
    ASSERT_LT(size_t(nativeSocket.size()), sizeof address.sun_path);
    std::copy(nativeSocket.begin(), nativeSocket.end(), address.sun_path);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const QString photo = dir.filePath("photo.tif");
    WriteTiffFixture(photo, TiffFixture());
    const struct
    {
        QString path;
        QString said;
    } rows[] = {
        {fifo, "The file is a FIFO, not an image file."},
        {device, "The file is a device, not an image file."},
        {socketPath, "The file is a socket, not an image file."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // Kept alive by a load that does not return, until it is let go.
        const auto said = std::make_shared<QString>();
        // The default retry period is used here, yet each refusal is still expected within the
        // limit, so none of these kinds is retried.
        const auto io = std::make_shared<ImageIO>(); // with the retry period of a file that cannot be read yet
        EXPECT_TRUE(velarix::test::ReturnsWithinLimit([said, io, path = row.path] {
            try {
                io->Load(path);
            } catch (const ImageIOException& e) {
                *said = e.message;
            }
        }));
        EXPECT_EQ(said->toStdString(), row.said.toStdString());
        EXPECT_FALSE(io->image);
    }
    // A regular photo must still load with the default period after the three refusals.
    ImageIO next;
    next.Load(photo);
    EXPECT_TRUE(next.image);
    ::close(socket);
    // A load still waiting at the FIFO is let go.
    const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Opening a FIFO for writing without blocking fails when no reader has it open, so a negative
    // descriptor means no load was left waiting.
    if (writer >= 0)
        ::close(writer);
}

// As root, a link on a photo's path, a folder's included, is followed only where root placed it or
// whoever placed it owns what it leads to: her link to her photo loads, her link to another user's
// photo or folder is refused with a line naming it, its users by their login names (by number where
// the password database has none) and the way on, and root's own links lead anywhere.
TEST(ImageIOLoad, AsRootFollowsOnlyLinksOfRootOrOfTheOwnerOfTheirTarget)
{
    // lchown to other users needs root, and the rule being checked applies only to root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // Two users of every Debian system; getpwnam answers in one place, so each is read at once.
    const passwd* daemon = ::getpwnam("daemon");
    ASSERT_NE(daemon, nullptr);
    const uid_t her = daemon->pw_uid;
    const passwd* bin = ::getpwnam("bin");
    ASSERT_NE(bin, nullptr);
    const uid_t other = bin->pw_uid;
    // No entry of the password database has this number.
    constexpr uid_t Unknown = 4343;
    // With an entry for this number, the expected message would show a login name instead of 4343.
    ASSERT_EQ(::getpwuid(Unknown), nullptr);
    QTemporaryDir dir;
    // lchown changes the link itself, not what it points to. The path is returned so the calls can
    // be chained.
    const auto owned = [](const QString& path, uid_t owner) {
        EXPECT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0) << path.toStdString();
        return path;
    };
    // Creates a symbolic link at path pointing to target and gives the link to owner.
    const auto link = [&](const QString& target, const QString& path, uid_t owner) {
        EXPECT_TRUE(QFile::link(target, path)) << path.toStdString();
        return owned(path, owner);
    };
    ASSERT_TRUE(QDir().mkpath(dir.filePath("hers")) && QDir().mkpath(dir.filePath("others")));
    owned(dir.filePath("hers"), her);
    owned(dir.filePath("others"), other);
    // The same fixture placed under different owners: the rows differ only in who owns each link
    // and what it leads to.
    WriteTiffFixture(dir.filePath("hers/photo.tif"), TiffFixture());
    owned(dir.filePath("hers/photo.tif"), her);
    WriteTiffFixture(dir.filePath("others/photo.tif"), TiffFixture());
    owned(dir.filePath("others/photo.tif"), other);
    WriteTiffFixture(dir.filePath("others/unknown.tif"), TiffFixture());
    owned(dir.filePath("others/unknown.tif"), Unknown);
    // The shared refusal text, filled in with the link's own path. Every such row is a link that
    // daemon placed leading to something bin owns.
    const QString refused = "Running as root, the link %1 is not followed: user daemon placed it, and what it leads "
                            "to belongs to user bin. Run the batch as user bin, or give root a copy of its own.";
    // An empty expected text means the load must succeed. Array elements are built in order, so
    // root.tif exists before the last row links to it.
    const struct
    {
        const char* name;
        QString path;
        QString said;
    } rows[] = {
        {"her link to her photo", link(dir.filePath("hers/photo.tif"), dir.filePath("hers/own.tif"), her), ""},
        {"her link to another user's photo",
         link(dir.filePath("others/photo.tif"), dir.filePath("hers/other.tif"), her),
         refused.arg(dir.filePath("hers/other.tif"))},
        {"her relative link to another user's photo", link("../others/photo.tif", dir.filePath("hers/up.tif"), her),
         refused.arg(dir.filePath("hers/up.tif"))},
        {"her folder link to another user's folder",
         link(dir.filePath("others"), dir.filePath("hers/folder"), her) + "/photo.tif",
         refused.arg(dir.filePath("hers/folder"))},
        {"her link to a photo of a user the password database does not know",
         link(dir.filePath("others/unknown.tif"), dir.filePath("hers/unknown.tif"), her),
         QString("Running as root, the link %1 is not followed: user daemon placed it, and what it leads to belongs "
                 "to user 4343. Run the batch as user 4343, or give root a copy of its own.")
             .arg(dir.filePath("hers/unknown.tif"))},
        {"root's link to another user's photo", link(dir.filePath("others/photo.tif"), dir.filePath("root.tif"), 0),
         ""},
        {"her link to root's link to another user's photo",
         link(dir.filePath("root.tif"), dir.filePath("hers/via.tif"), her), refused.arg(dir.filePath("hers/via.tif"))},
    };
    // Each row gets its own ImageIO with a zero retry period, so a refusal comes back at once.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ImageIO io(std::chrono::milliseconds(0));
        QString said;
        try {
            io.Load(row.path);
        } catch (const ImageIOException& e) {
            said = e.message;
        }
        EXPECT_EQ(said.toStdString(), row.said.toStdString());
        // An image must exist exactly when no text was expected.
        EXPECT_EQ(io.image != nullptr, row.said.isEmpty());
    }
}

TEST(ImageIOLoad, SuffixIsCaseBlindAndContentChoosesTheDecoder)
{
    QTemporaryDir dir;
    // The upper-case suffix must pass the suffix check, and the JPEG named .tiff must be decoded
    // from its content.
    const QString upper = dir.filePath("PHOTO.TIF");
    WriteTiffFixture(upper, TiffFixture());
    const QString jpegNamedTiff = dir.filePath("really-a-jpeg.tiff");
    WriteJpegFixture(jpegNamedTiff, 8, 8, 90, 72);
    for (const QString& path : {upper, jpegNamedTiff}) {
        ImageIO io(std::chrono::milliseconds(0));
        io.Load(path);
        ASSERT_TRUE(io.image) << path.toStdString();
    }
}

TEST(ImageIOLoad, ReducedResolutionPageIsNoSecondPage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("thumb.tif");
    // Two pages where the second is marked reduced-resolution.
    WriteTiffFixture(path, Tiff([](TiffFixture& f) { f.pages = 2, f.reducedSecondPage = true; }));
    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    // The bounds are the first page's 7 by 5, and no multi-page refusal is raised.
    EXPECT_EQ(io.image->bounds, PixelRect(0, 0, 7, 5));
}

// Counts, through the kernel, how often a file is opened while the counter lives. Closes are
// watched too: the kernel merges an event into an equal one just before it.
class OpenCounter
{
public:
    // Non-blocking, so the read in Count returns -1 once the queue is drained instead of waiting
    // for more events.
    explicit OpenCounter(const QString& path)
        : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (descriptor < 0 ||
            inotify_add_watch(descriptor, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE) < 0)
            throw std::runtime_error("inotify");
    }
    ~OpenCounter() { close(descriptor); }

    // The opens not counted before.
    int Count()
    {
        int opens = 0;
        // Aligned for the event structs read out of it; one read can return many events.
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = read(descriptor, buffer, sizeof buffer)) > 0) {
            // Events vary in length: the struct plus len name bytes. A watch on the file itself
            // gives len 0, so each step is sizeof(inotify_event).
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return opens;
    }

private:
    int descriptor;
};

TEST(ImageIOLoad, AFileThatIsNoImageIsRefusedAtTheFirstLook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    WriteBytes(path, "Dear diary,\n");
    // The counter starts after the file is written, so only the loader's opens are counted.
    OpenCounter opens(path);

    // The default retry period is in force, yet exactly one open is expected: a readable file that
    // is no image is refused on its content, with no retry and no second open.
    ImageIO io; // with the retry period of a file that cannot be read yet
    try {
        io.Load(path);
        FAIL() << "loaded";
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.message, CodeText(0));
    }
    EXPECT_EQ(opens.Count(), 1);
}

// A clock that moves only when the retry sleeps; it adds up the sleeps.
class SleepCountingClock : public RetryClock
{
public:
    // Now and Sleep are const overrides, hence the mutable fields. Time moves only by what the
    // retry asks to sleep.
    Clock::time_point Now() const override { return now; }
    void Sleep(Clock::duration duration) const override
    {
        now += duration;
        slept += duration;
        ++sleeps;
    }

    // Any fixed start works, since only the total slept is checked.
    mutable Clock::time_point now = Clock::time_point(std::chrono::hours(1000));
    mutable Clock::duration slept {};
    mutable int sleeps = 0;
};

TEST(ImageIOLoad, MissingFileIsRetriedForTwoSecondsByDefault)
{
    QTemporaryDir dir;
    // The default retry period is used, so the two seconds below are that default.
    ImageIO io;
    SleepCountingClock clock;
    io.SetRetryClock(clock);
    try {
        io.Load(dir.filePath("missing.jpg"));
        FAIL() << "loaded";
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.message, CodeText(1));
    }
    // Tried again and again, for exactly the period.
    EXPECT_GT(clock.sleeps, 1);
    EXPECT_EQ(clock.slept, std::chrono::seconds(2));
}

TEST(ImageIOException, CodesChooseTheirTexts)
{
    // Codes that have a CodeText entry give that text. Code 2 has its own text, and 9 and -1 both
    // get the general text.
    for (int code : {0, 1, 3, 4, 5, 6, 7})
        EXPECT_EQ(::ImageIOException(code).message, CodeText(code)) << code;
    EXPECT_EQ(::ImageIOException(2).message, "Image IO Error.");
    EXPECT_EQ(::ImageIOException(9).message, "General Image IO error.");
    EXPECT_EQ(::ImageIOException(-1).message, "General Image IO error.");
    // A text given directly is passed through unchanged.
    EXPECT_EQ(::ImageIOException(QString("Image may be corrupt.")).message, "Image may be corrupt.");
}
} // namespace
