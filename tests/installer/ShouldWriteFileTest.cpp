/*
 * Tests ShouldWriteFile, which decides whether an archive entry may overwrite the file at a path.
 * With the test bill of materials registered, a listed name is judged by its version stamp against
 * the listed version. Any other file is judged by its modification time against the entry's, and a
 * missing file is written. GetFileVersion, which reads the stamp, is tested last.
 */
#include "installer/PayloadExtraction.h"
#include "installer/ZipArchive.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QResource>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 EntryTime = 1592228730;

class ShouldWriteFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QResource::registerResource(rcc, "/BOM_FILE_TYPE"));
        folder = velarix::test::HomeFile("overwrite");
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The entry's time is in the ticks UnixTimeToFileTime returns, so the files' Unix times
        // below compare against it.
        entry.modificationTime = UnixTimeToFileTime(EntryTime);
    }
    void TearDown() override { QResource::unregisterResource(rcc, "/BOM_FILE_TYPE"); }

    // Installs the probe stamped with the version under the name.
    QString InstallProbe(const char* version, const QString& name)
    {
        const QString path = folder + "/" + name;
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QString(VELARIX_VERSION_PROBE) + version, path));
        return path;
    }

    QString WriteFileChangedAt(const QString& name, qint64 unixTime)
    {
        const QString path = folder + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("installed");
        file.close();
        // Access and modification times are both set, in whole seconds, to the given Unix time.
        const timespec times[] = {{unixTime, 0}, {unixTime, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }

    const QString rcc = QString(VELARIX_TEST_RCC) + "unterminated.rcc";
    QString folder;
    ZipEntry entry;
};

TEST_F(ShouldWriteFileTest, ListedFilesByVersion)
{
    // The last line lacks its line feed and follows the uninstaller's line, whose name begins alike.
    EXPECT_TRUE(ShouldWriteFile(InstallProbe("3-0-6-1114", "quillmark-velarix3"), entry));
    EXPECT_FALSE(ShouldWriteFile(InstallProbe("3-0-7-0", "quillmark-velarix3"), entry));
    EXPECT_TRUE(ShouldWriteFile(InstallProbe("3-0-6-1113", "quillmark-velarix3"), entry));
    // The uninstaller is listed as 1.0.0.2.
    EXPECT_FALSE(ShouldWriteFile(InstallProbe("3-0-6-1113", "quillmark-velarix3-uninstaller"), entry));
    EXPECT_TRUE(ShouldWriteFile(folder + "/missing/quillmark-velarix3", entry));
    QDir().mkpath(folder + "/sub");
    // A listed name whose file carries no version stamp is written, although its time is later
    // than the entry's.
    EXPECT_TRUE(ShouldWriteFile(WriteFileChangedAt("sub/quillmark-velarix3", EntryTime + 10), entry));
}

TEST_F(ShouldWriteFileTest, UnlistedFilesByTime)
{
    // Equal and earlier times are overwritten; only a strictly later file is kept.
    EXPECT_TRUE(ShouldWriteFile(WriteFileChangedAt("equal.f1s", EntryTime), entry));
    EXPECT_FALSE(ShouldWriteFile(WriteFileChangedAt("later.f1s", EntryTime + 1), entry));
    EXPECT_TRUE(ShouldWriteFile(WriteFileChangedAt("earlier.f1s", EntryTime - 1), entry));
    EXPECT_TRUE(ShouldWriteFile(folder + "/missing.f1s", entry));
    // A name that only begins a listed line is unlisted.
    EXPECT_FALSE(ShouldWriteFile(WriteFileChangedAt("quillmark", EntryTime + 1), entry));
}

TEST_F(ShouldWriteFileTest, EverythingIsWrittenWithoutBillOfMaterials)
{
    // Unregistering the bill leaves nothing listed. The SetUp below registers it again, so the
    // fixture's own TearDown still has something to unregister.
    TearDown();
    EXPECT_TRUE(ShouldWriteFile(InstallProbe("3-0-7-0", "quillmark-velarix3"), entry));
    EXPECT_TRUE(ShouldWriteFile(WriteFileChangedAt("later.f1s", EntryTime + 1), entry));
    SetUp();
}

TEST(GetFileVersion, ReadsTheStamp)
{
    quint32 most = 0;
    quint32 least = 0;
    ASSERT_EQ(GetFileVersion(QString(VELARIX_VERSION_PROBE) + "3-0-7-0", &most, &least), 0);
    EXPECT_EQ(most, 196608u);
    EXPECT_EQ(least, 458752u);
    EXPECT_EQ(GetFileVersion(velarix::test::HomeFile("none"), &most, &least), 2);
    EXPECT_EQ(GetFileVersion(QString(VELARIX_TEST_RCC) + "ten-lines.rcc", &most, &least), 1812);
}

} // namespace
