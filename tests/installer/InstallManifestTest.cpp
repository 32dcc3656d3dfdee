#include "installer/InstallManifest.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(InstallManifest, RecordsEachEntryOnceAndReadsItBack)
{
    const QString folder = velarix::test::HomeFile("manifest");
    const QStringList names = {"plain",       "with blank",      "100%",   "line\nbreak",
                               "back\\slash", "trailing blank ", "ünïcode"};
    InstallManifest manifest("Manifest Test");
    manifest.Remove();
    for (const QString& name : names) {
        manifest.AddFile(folder + "/" + name);
        manifest.AddFile(folder + "/" + name);
    }
    manifest.AddFolder(folder + "/made/");

    QFile file(manifest.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), names.size() + 1);
    struct stat status
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(manifest.Path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);

    InstallManifest read("Manifest Test");
    ASSERT_EQ(read.Load(), InstallManifest::Reading::Read);
    for (const QString& name : names) {
        EXPECT_TRUE(read.ListsFile(folder + "/" + name)) << name.toStdString();
        EXPECT_FALSE(read.ListsFolder(folder + "/" + name)) << name.toStdString();
    }
    EXPECT_TRUE(read.ListsFolder(folder + "/made"));
    EXPECT_TRUE(read.HoldsEntriesIn(folder));
    EXPECT_FALSE(read.HoldsEntriesIn(QFileInfo(folder).path()));
    read.Remove();
    EXPECT_EQ(InstallManifest("Manifest Test").Load(), InstallManifest::Reading::Missing);
}

TEST(InstallManifest, CreatePathRecordsOnlyTheLevelsItCreated)
{
    const QString folder = velarix::test::HomeFile("manifest-path");
    ASSERT_TRUE(QDir().mkpath(folder + "/existing"));
    InstallManifest manifest("Path Test");
    manifest.Remove();
    EXPECT_TRUE(manifest.CreatePath(folder + "/existing/new/newer"));
    EXPECT_FALSE(manifest.ListsFolder(folder + "/existing"));
    EXPECT_TRUE(manifest.ListsFolder(folder + "/existing/new"));
    EXPECT_TRUE(manifest.ListsFolder(folder + "/existing/new/newer"));
    // Below an ordinary file nothing can be made.
    QFile(folder + "/file").open(QIODevice::WriteOnly);
    EXPECT_FALSE(manifest.CreatePath(folder + "/file/sub"));
    manifest.Remove();
}

} // namespace
