#include "platform/ImageIO.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"
#include "tests/support/FileThreadLimit.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/Waiting.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
using velarix::test::FileThreadLimit;
using velarix::test::ReturnsWithinLimit;
using velarix::test::WaitLimitMilliseconds;

// A photo of 300 x 2400 pixels of 16 bits in strips of two rows: its load reads 1200 strips on the
// file workers, its save writes five strips of about a megabyte (582 rows), uncompressed ones each
// by a worker in its place, compressed ones made by the workers and written in order.
void WritePhoto(const QString& path, uint16_t compression)
{
    TiffFixture fixture;
    fixture.width = 300;
    fixture.height = 2400;
    fixture.bits = 16;
    fixture.compression = compression;
    WriteTiffFixture(path, fixture);
}

QByteArray Pixels(const QMImageBuffer& buffer)
{
    QByteArray pixels;
    for (int y = 0; y < buffer.bounds.Height(); ++y)
        pixels.append(static_cast<const char*>(buffer.data) + size_t(buffer.rowBytes) * y,
                      buffer.bounds.Width() * buffer.pixelBytes);
    return pixels;
}

// Where no more threads can be made after none, one or some of the file workers have started, a
// photo loads to the pixels it has with every worker and is saved to the same bytes.
TEST(ImageIOThreads, LoadAndSaveAsWithEveryWorkerWhenThreadsRunOut)
{
    QTemporaryDir dir;
    for (const uint16_t compression : {COMPRESSION_NONE, COMPRESSION_LZW}) {
        const QString normal = dir.filePath("normal.tif");
        WritePhoto(normal, compression);
        const auto expected = Loaded(normal);
        const QByteArray pixels = Pixels(*expected->image);
        expected->Save(normal);
        for (const int threads : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "compression " << compression << ", threads " << threads);
            const QString path = dir.filePath(QString("started-%1.tif").arg(threads));
            WritePhoto(path, compression);
            const FileThreadLimit limit(threads);
            std::unique_ptr<ImageIO> io;
            ASSERT_TRUE(ReturnsWithinLimit([&] {
                io = Loaded(path);
                io->Save(path);
            })) << "the call has not returned";
            EXPECT_EQ(Pixels(*io->image), pixels);
            EXPECT_EQ(FileBytes(path), FileBytes(normal));
        }
    }
}

bool ThreadCanBeMade()
{
    try {
        std::thread([] {}).join();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

// Runs the save probe on the photos in a child process whose user has reached its process limit, so
// that it can make no thread; answers its wait status, a signal when it has not ended within twice
// the wait limit.
int StatusOfSavesWhereNoThreadCanBeMade(const QString& probe, const QStringList& photos)
{
    QList<QByteArray> arguments {QFile::encodeName(probe)};
    for (const QString& photo : photos)
        arguments.append(QFile::encodeName(photo));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The leak checker of the address sanitizer needs a thread of its own at exit, which the probe's
    // user cannot make: the probe runs without it.
    QList<QByteArray> variables;
    for (const QString& variable : QProcessEnvironment::systemEnvironment().toStringList())
        variables.append(variable.startsWith("ASAN_OPTIONS=") ? QFile::encodeName(variable) + ":detect_leaks=0"
                                                              : QFile::encodeName(variable));
    std::vector<char*> environment;
    for (QByteArray& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(2 * WaitLimitMilliseconds / 1000);
        const rlimit none {1, 1};
        if (::setrlimit(RLIMIT_NPROC, &none) != 0 || ThreadCanBeMade())
            ::_exit(3);
        ::execve(argv[0], argv.data(), environment.data());
        ::_exit(4);
    }
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        ADD_FAILURE() << "the probe could not be run";
    return status;
}

// A program whose user may make no more threads (its process limit reached; as the user nobody when
// the tests run as root, for whom the limit does not hold) saves uncompressed and compressed TIFFs
// and a JPEG whole, as with every thread, and ends by returning from main.
TEST(ImageIOThreads, AProgramThatCanMakeNoThreadSavesWholeAndEnds)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread checker ends a child of a threaded process that starts a thread";
#endif
    // The user runs a copy of the probe in her own folder: the build may lie where she may not
    // pass, as in root's home.
    const auto copyProbe = [](const QString& folder) {
        ASSERT_TRUE(QFile::copy(VELARIX_SAVE_PROBE, folder + "/save-probe"));
        ASSERT_EQ(::chmod(QFile::encodeName(folder + "/save-probe").constData(), 0755), 0);
    };
    velarix::test::RunUnprivileged(copyProbe, [](const QString& folder) {
        const QString uncompressed = folder + "/uncompressed.tif";
        const QString lzw = folder + "/lzw.tif";
        const QString jpeg = folder + "/photo.jpg";
        const QStringList photos {uncompressed, lzw, jpeg};
        for (const QString prefix : {"", "normal-"}) {
            WritePhoto(folder + "/" + prefix + "uncompressed.tif", COMPRESSION_NONE);
            WritePhoto(folder + "/" + prefix + "lzw.tif", COMPRESSION_LZW);
            WriteJpegFixture(folder + "/" + prefix + "photo.jpg", 300, 2400, 90, 72);
        }
        for (const QString& photo : photos) {
            const QString normal = folder + "/normal-" + photo.section('/', -1);
            Loaded(normal)->Save(normal);
            ASSERT_NE(FileBytes(normal), FileBytes(photo)) << "a save that rewrites the photo";
        }

        const int status = StatusOfSavesWhereNoThreadCanBeMade(folder + "/save-probe", photos);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the probe failed where no thread can be made (status " << status << ", see above)";
        for (const QString& photo : photos)
            EXPECT_EQ(FileBytes(photo), FileBytes(folder + "/normal-" + photo.section('/', -1))) << photo.toStdString();
    });
}
} // namespace
