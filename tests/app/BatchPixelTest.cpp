// The batch with real files and the Color Film filter: every file is rendered with its own stored
// parameters and saved over itself with its metadata.
#include "app/ApplicationMain.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "tests/app/AppImageFixtures.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/SwappableFolder.h"

#include <QDir>
#include <QFile>
#include <QSize>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <thread>

namespace {

using velarix::test::HomeFile;

// The filter kind given to every CreateGeneralFilter call in these tests.
constexpr int ColorFilm = 1;

// Looks without grain: the grain's seed comes from the clock, so only grainless renders repeat.
ParameterMap WarmLook()
{
    ParameterMap p;
    p[KeyCFwa] = 20;
    p[KeyCFsb] = 15;
    p[KeyCSbr] = 10;
    p[KeyCFsa] = 10.0;
    p[KeyVXva] = -30;
    return p;
}

// Every key differs from WarmLook, and four of the five change sign, so a file rendered with the
// other look comes out clearly different.
ParameterMap CoolLook()
{
    ParameterMap p;
    p[KeyCFwa] = -25;
    p[KeyCFsb] = -30;
    p[KeyCSbr] = -5;
    p[KeyCFsa] = 40.0;
    p[KeyVXva] = 25;
    return p;
}

QByteArray FileBytes(const QString& path)
{
    // A file that cannot be opened gives an empty array.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

class BatchPixelTest : public MainWindowTest
{
protected:
    // Writes the file with a pattern of its own and sample metadata, of a size of its own unless one
    // is given; a copy is kept under originals/ for the direct renders.
    QString WriteFixture(const QString& name, int bits, int seed, QSize size = QSize())
    {
        const QString path = HomeFile(name);
        // The default size grows with the seed, so each file has its own size: seed 3 gives 32 ×
        // 20.
        if (!size.isValid())
            size = QSize(29 + seed, 17 + seed);
        // A JPEG ignores bits and size. It is 23 + seed wide and 21 high, and every sample is 128,
        // since no sample function is passed.
        if (name.endsWith(".jpg"))
            WriteRgbJpeg(path, 23 + seed, 21);
        else
            WriteRgbTiff(path, size.width(), size.height(), bits, [bits, seed](int x, int y, int c) {
                // The pattern shifts with x, y, channel and seed: seed 1 at (0, 0, 0) gives 17 and
                // at (1, 0, 0) gives 54. At 16 bits the value is multiplied by 257, so 255 becomes
                // 65535 and the full range is used.
                const int value = (x * 37 + y * 53 + c * 91 + seed * 17) % 256;
                return uint16_t(bits == 8 ? value : value * 257);
            });
        // The metadata goes in before the copy, so the originals carry it too and the direct
        // renders start from the same bytes as the batch.
        AddSampleMetadata(path);
        QDir(velarix::test::TestHome()).mkpath("originals");
        // The copy is taken before the batch saves over the file, so comparisons and direct
        // renders read the untouched image.
        QFile::copy(path, HomeFile("originals/" + name));
        return path;
    }

    // Stores the map of each file with the adapter, as the dialog does.
    static void StoreParameters(StandaloneHostAdapter& host, const QList<ParameterMap>& maps)
    {
        for (int i = 0; i < maps.size(); ++i) {
            // SetImageParameters takes no index, so each file is first made current with
            // LoadImageAt. A failed load ends the helper through the assertion.
            ASSERT_TRUE(host.LoadImageAt(i, false));
            host.SetImageParameters(maps[i]);
        }
    }

    // The original file rendered alone through the filter interface with the map, saved under rendered/.
    QString RenderDirectly(const QString& name, const ParameterMap& parameters)
    {
        // The render works on a copy under rendered/, so both the batch's output and the original
        // under originals/ stay as they are.
        QDir(velarix::test::TestHome()).mkpath("rendered");
        const QString path = HomeFile("rendered/" + name);
        QFile::copy(HomeFile("originals/" + name), path);
        // A fresh adapter holding only this file, so nothing the batch's adapter holds, such as
        // stored maps or result memory, takes part.
        StandaloneHostAdapter host;
        host.SetFiles({path});
        EXPECT_TRUE(host.LoadImageAt(0, false));
        std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&host, ColorFilm), DeleteGeneralFilter);
        // The map goes straight to the filter, so this render does not depend on any map stored
        // with an adapter.
        EXPECT_EQ(run->SetParameters(parameters), QMResult::Done);
        EXPECT_EQ(run->Render(), QMResult::Done);
        // The save writes over the copy; the empty log that follows shows it went through.
        host.SaveCurrentImage();
        EXPECT_EQ(host.Log(), "");
        return path;
    }
};

TEST_F(BatchPixelTest, EachFileIsRenderedWithItsOwnMapAndKeepsItsMetadata)
{
    // Depths 8, 16, 8, 16, 8 with seeds 0 to 4; the third file is a JPEG.
    const QStringList names {"a.tif", "b.tif", "c.jpg", "d.tif", "e.tif"};
    const QStringList paths {WriteFixture(names[0], 8, 0), WriteFixture(names[1], 16, 1), WriteFixture(names[2], 8, 2),
                             WriteFixture(names[3], 16, 3), WriteFixture(names[4], 8, 4)};
    // The fresh map of d.tif keeps c.jpg's look in force.
    const QList<ParameterMap> stored {WarmLook(), CoolLook(), WarmLook(), ParameterMap(), CoolLook()};
    const QList<ParameterMap> inForce {WarmLook(), CoolLook(), WarmLook(), WarmLook(), CoolLook()};
    adapter.SetFiles(paths);
    StoreParameters(adapter, stored);
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&adapter, ColorFilm), DeleteGeneralFilter);
    // Prompts raised during setup are cleared, so the check after the batch sees only what the
    // batch itself showed.
    prompts.events.clear();

    EXPECT_EQ(adapter.ProcessAllImages(run.get()), QMResult::Done);

    EXPECT_EQ(adapter.Log(), "");
    EXPECT_TRUE(prompts.events.isEmpty()) << prompts.events.join('\n').toStdString();
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The creator tool shows the batch saved the file with its own mark, while the title and
        // artist show the metadata written by AddSampleMetadata survived.
        EXPECT_EQ(MetadataValue(paths[i], "Xmp.xmp.CreatorTool"), "Quillmark Velarix 3");
        EXPECT_EQ(MetadataValue(paths[i], "Xmp.dc.title"), "lang=\"x-default\" Harbour at dawn");
        EXPECT_EQ(MetadataValue(paths[i], "Exif.Image.Artist"), "Ada Field");
        const QByteArray output = DecodedPixels(paths[i]);
        // The output must differ from the original, so saving the input unrendered fails, and it
        // must equal a render of the original alone with the map in force.
        EXPECT_NE(output, DecodedPixels(HomeFile("originals/" + names[i])));
        EXPECT_EQ(output, DecodedPixels(RenderDirectly(names[i], inForce[i])));
    }
}

// Files of one size and depth render one after another into the same result memory; each output
// must still be its own file's render, whichever size and depth came before it.
TEST_F(BatchPixelTest, FilesOfTheSameSizeEachGetTheirOwnResult)
{
    // Four files share 40 × 24 at depths 16, 16, 8, 16, so a same-size file follows both a
    // same-depth file and a different-depth one. The two 41-wide files then change the size once.
    const QSize size(40, 24);
    const QStringList names {"even-a.tif", "even-b.tif", "even-c.tif", "even-d.tif", "wide-a.tif", "wide-b.tif"};
    const QStringList paths {
        WriteFixture(names[0], 16, 0, size),          WriteFixture(names[1], 16, 1, size),
        WriteFixture(names[2], 8, 2, size),           WriteFixture(names[3], 16, 3, size),
        WriteFixture(names[4], 16, 4, QSize(41, 24)), WriteFixture(names[5], 16, 5, QSize(41, 24))};
    const QList<ParameterMap> looks {WarmLook(), CoolLook(), WarmLook(), CoolLook(), WarmLook(), CoolLook()};
    adapter.SetFiles(paths);
    StoreParameters(adapter, looks);
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&adapter, ColorFilm), DeleteGeneralFilter);

    EXPECT_EQ(adapter.ProcessAllImages(run.get()), QMResult::Done);

    EXPECT_EQ(adapter.Log(), "");
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // Each file is compared with its own direct render, so a result left over from the
        // previous same-size file shows as a mismatch.
        EXPECT_EQ(DecodedPixels(paths[i]), DecodedPixels(RenderDirectly(names[i], looks[i])));
    }
}

// Cancels when the second file's render first reads its source.
class CancellingAdapter : public StandaloneHostAdapter
{
public:
    QMResult GetSourcePixels(QMImageBuffer* destination) override
    {
        // Only the first source read of the second file cancels; cancelled keeps any later read
        // from asking again.
        if (GetImageIndex() == 1 && !cancelled) {
            cancelled = true;
            // The parent widget is the main window that AdapterWithWindow joined. Its cancelRender
            // asks for a confirmation, which the prompts answer as the test sets.
            qobject_cast<MainWindow*>(GetParentWidget())->cancelRender();
        }
        return StandaloneHostAdapter::GetSourcePixels(destination);
    }

    bool cancelled = false;
};

TEST_F(BatchPixelTest, CancelDuringTheSecondFileKeepsTheRestUntouchedWhenConfirmed)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << WriteFixture(QString("%1.tif").arg(i + 1), i % 2 ? 16 : 8, i);
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "Yes" : "No");
        QList<QByteArray> before;
        for (int i = 0; i < 5; ++i) {
            // Each round restores the originals, since the round before may have saved over them.
            // The remove comes first because QFile::copy does not overwrite an existing file.
            QFile::remove(paths[i]);
            QFile::copy(HomeFile(QString("originals/%1.tif").arg(i + 1)), paths[i]);
            before << FileBytes(paths[i]);
        }
        // A new adapter and window for each round, so cancelled and the abort state start fresh.
        AdapterWithWindow<CancellingAdapter> other;
        other.adapter.SetFiles(paths);
        other.adapter.SetImageParameters(WarmLook());
        std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&other.adapter, ColorFilm), DeleteGeneralFilter);
        prompts.events.clear();
        prompts.confirmAnswer = answer;

        const QMResult result = other.adapter.ProcessAllImages(run.get());

        EXPECT_TRUE(other.adapter.cancelled);
        EXPECT_EQ(prompts.events, QStringList {"confirm: " + Title + " | Are you sure you want to cancel?"});
        // Yes ends the batch as Cancelled; No lets it run to the end and report Done.
        EXPECT_EQ(result, answer ? QMResult::Cancelled : QMResult::Done);
        EXPECT_EQ(other.adapter.Log(), "");
        for (int i = 0; i < 5; ++i) {
            // With Yes only the first file is saved: the second was cancelled while reading its
            // source, and the rest are never touched. With No all five are saved; for example, Yes
            // with i 2 gives saved false.
            const bool saved = !answer || i == 0;
            EXPECT_EQ(FileBytes(paths[i]) != before[i], saved) << "file " << i + 1;
            EXPECT_EQ(MetadataValue(paths[i], "Xmp.xmp.CreatorTool") == "Quillmark Velarix 3", saved)
                << "file " << i + 1;
        }
    }
}

// Another program replaces the second file while it renders.
class ReplacingAdapter : public StandaloneHostAdapter
{
public:
    QMResult GetSourcePixels(QMImageBuffer* destination) override
    {
        // An empty replacement also marks that the swap has not happened yet, so it happens once,
        // on the second file's first source read.
        if (GetImageIndex() == 1 && replacement.isEmpty()) {
            const QString path = Records().at(1).path;
            // The old bytes plus a suffix differ from the loaded file in both bytes and size.
            replacement = FileBytes(path) + "from another program";
            QFile other(path + ".other");
            other.open(QIODevice::WriteOnly);
            other.write(replacement);
            other.close();
            // The rename puts a new file at the path in one step, as another program saving over
            // it would, while the batch still holds the old image it loaded.
            std::rename(QFile::encodeName(path + ".other").constData(), QFile::encodeName(path).constData());
        }
        return StandaloneHostAdapter::GetSourcePixels(destination);
    }

    QByteArray replacement;
};

TEST_F(BatchPixelTest, FileReplacedDuringItsRenderIsLeftAloneAndLogged)
{
    const QStringList paths {WriteFixture("1.tif", 8, 0), WriteFixture("2.tif", 16, 1), WriteFixture("3.tif", 8, 2)};
    AdapterWithWindow<ReplacingAdapter> other;
    other.adapter.SetFiles(paths);
    other.adapter.SetImageParameters(WarmLook());
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&other.adapter, ColorFilm), DeleteGeneralFilter);
    prompts.events.clear();

    EXPECT_EQ(other.adapter.ProcessAllImages(run.get()), QMResult::Done);

    // Only the second file fails to save, with the message about another application; the first
    // and third are saved normally.
    EXPECT_EQ(other.adapter.Log(), "Unable to save '" + paths[1] +
                                       "': Unable to write image. Please make sure it is not open in another "
                                       "application.\n");
    // The other program's bytes are still there: the batch did not write over the replacement.
    EXPECT_EQ(FileBytes(paths[1]), other.adapter.replacement);
    EXPECT_EQ(MetadataValue(paths[0], "Xmp.xmp.CreatorTool"), "Quillmark Velarix 3");
    EXPECT_EQ(MetadataValue(paths[2], "Xmp.xmp.CreatorTool"), "Quillmark Velarix 3");
    // filter keeps every name that contains 2.tif, hidden ones included, so exactly one such entry
    // means the failed save left nothing beside it.
    EXPECT_EQ(QDir(velarix::test::TestHome()).entryList(QDir::Files | QDir::Hidden).filter("2.tif"),
              QStringList {"2.tif"});
}

// Another process exchanges the photos' folder with a link to another folder at random moments
// while a batch loads and saves them, a bounded number of times: every photo is saved in its own
// folder or reported unsaved, and nothing lands in the other folder.
TEST_F(BatchPixelTest, FolderSwappedForALinkDuringTheBatchKeepsEverySaveInItsFolder)
{
    velarix::test::SwappableFolder folder(HomeFile("swapped-batch"));
    constexpr int Files = 6;
    // A fixed seed gives the racer the same series of pauses on every run.
    std::mt19937 seeds(20261217);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QStringList paths;
        QList<QByteArray> originals;
        for (int i = 0; i < Files; ++i) {
            paths << folder.FilePath(QString("%1.tif").arg(i));
            // An 8 × 6 image at 8 bits, with i making each file's bytes its own. Values above 255
            // keep their low byte: 317 becomes 61.
            WriteRgbTiff(paths.last(), 8, 6, 8,
                         [i](int x, int y, int c) { return uint16_t(x * 31 + y * 17 + c * 5 + i); });
            originals << FileBytes(paths.last());
        }
        AdapterWithWindow<> batch;
        batch.adapter.SetFiles(paths);
        batch.adapter.SetImageParameters(WarmLook());
        std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&batch.adapter, ColorFilm), DeleteGeneralFilter);
        std::atomic<bool> done = false;
        // Each round's racer gets its own seed, drawn from seeds.
        std::thread racer([&folder, &done, seed = seeds()] {
            std::mt19937 moments(seed);
            // The racer makes at most 400 exchanges, each after a pause of 0 to 499 microseconds,
            // and stops sooner once done is set after the batch returns.
            for (int exchange = 0; exchange < 400 && !done; ++exchange) {
                std::this_thread::sleep_for(std::chrono::microseconds(moments() % 500));
                folder.Exchange();
            }
        });

        // The result is not checked; a save that lost the race is reported in the log, which the
        // loop below reads.
        batch.adapter.ProcessAllImages(run.get());
        done = true;
        racer.join();

        // The folder is put back before any check; the assertion stops the test if that fails,
        // since later rounds reuse the same path.
        ASSERT_TRUE(folder.Restore());
        EXPECT_EQ(folder.OtherEntries(), QStringList());
        // Exactly the six photos remain, so no save left a file of a new name behind.
        EXPECT_EQ(folder.FolderEntries().size(), Files) << folder.FolderEntries().join(' ').toStdString();
        const QString log = batch.adapter.Log();
        for (int i = 0; i < Files; ++i) {
            // A photo named in the log may have stayed unsaved. Every other photo must have
            // changed bytes, which shows it was saved in its own folder.
            if (!log.contains("'" + paths[i] + "'")) {
                EXPECT_NE(FileBytes(paths[i]), originals[i]) << paths[i].toStdString();
            }
        }
    }
}

} // namespace
