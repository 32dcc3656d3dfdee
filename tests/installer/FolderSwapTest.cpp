// The installer's replacements by rename (the manifest, a payload's file) while the folder they
// write in is swapped for a link to another folder.
#include "installer/InstallManifest.h"
#include "installer/ZipArchive.h"
#include "tests/installer/ZipTestArchive.h"
#include "tests/support/SwappableFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The folder is swapped for a link to another folder after the file was judged and before the new
// file takes its place: the file is written in the folder it judged, under whatever name that
// folder now has, and nothing lands in the other one.
TEST(FolderSwap, EachReplacementStaysInTheFolderItJudged)
{
    const QString payloadBase = velarix::test::HomeFile("swapped-payload");
    const struct
    {
        const char* name;
        QString folder;
        QString file;
        QByteArray old;
        std::function<bool()> replace;
        QByteArray expected;
    } cases[] = {
        {"manifest", QFileInfo(InstallManifest("Swap Test").Path()).path(),
         QFileInfo(InstallManifest("Swap Test").Path()).fileName(), "F /opt/kept\nF /opt/dropped\n",
         [] {
             InstallManifest manifest("Swap Test");
             return manifest.Load() == InstallManifest::Reading::Read &&
                    manifest.KeepOnly([](const QString& entry) { return entry == "/opt/kept"; }) == 0;
         },
         "F /opt/kept\n"},
        {"payload", payloadBase + "/manual", "manual.pdf", "old",
         [&payloadBase] {
             const QByteArray archiveBytes = MakeZipArchive({ZipTestEntry("manual/manual.pdf", "new")});
             const std::unique_ptr<ZipArchive> archive = OpenZipFromMemory(
                 reinterpret_cast<const uchar*>(archiveBytes.constData()), quint64(archiveBytes.size()));
             return archive && SetZipBaseFolder(payloadBase, archive.get()) == ZipOk &&
                    ExtractZipEntry(archive.get(), 0, "manual/manual.pdf") == ZipOk;
         },
         "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const velarix::test::SwappedReplacement outcome =
            velarix::test::ReplaceWhileSwapped(c.folder, c.file, c.old, [&c](const QString&) { return c.replace(); });
        EXPECT_TRUE(outcome.swapped);
        EXPECT_TRUE(outcome.replaced);
        EXPECT_EQ(outcome.otherEntries, QStringList());
        EXPECT_EQ(outcome.folderEntries, QStringList {c.file});
        EXPECT_EQ(outcome.contents, c.expected);
    }
    EXPECT_EQ(InstallManifest("Swap Test").Remove(), 0);
}

} // namespace
