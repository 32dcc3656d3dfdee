/*
 * Tests InstallManifest's record of files (lines "F ") and folders (lines "D ") against its file
 * in the test home. Each add appends one entry, and Load reads the file back into a fresh object.
 * KeepOnly rewrites the file with the entries a predicate keeps, and Remove deletes it. Each test
 * starts with Remove, so a file left by an earlier run cannot change the result.
 */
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
        EXPECT_TRUE(manifest.AddFile(folder + "/" + name));
        EXPECT_TRUE(manifest.AddFile(folder + "/" + name));
    }
    EXPECT_TRUE(manifest.AddFolder(folder + "/made/"));

    QFile file(manifest.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each file was added twice, but there is one line per distinct entry: seven files plus one
    // folder give eight line feeds. So the line feed inside "line\nbreak" is not written raw.
    EXPECT_EQ(file.readAll().count('\n'), names.size() + 1);
    struct stat status
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(manifest.Path()).constData(), &status), 0);
    // Only the permission bits are compared, and the manifest must be exactly 0644.
    EXPECT_EQ(status.st_mode & 07777, 0644u);

    InstallManifest read("Manifest Test");
    ASSERT_EQ(read.Load(), InstallManifest::Reading::Read);
    for (const QString& name : names) {
        EXPECT_TRUE(read.ListsFile(folder + "/" + name)) << name.toStdString();
        // Files never answer as folders, so the F and D kinds are kept apart.
        EXPECT_FALSE(read.ListsFolder(folder + "/" + name)) << name.toStdString();
    }
    EXPECT_TRUE(read.ListsFolder(folder + "/made"));
    // The folder that directly holds entries counts, but its parent, which holds them only through
    // it, does not.
    EXPECT_TRUE(read.HoldsEntriesIn(folder));
    EXPECT_FALSE(read.HoldsEntriesIn(QFileInfo(folder).path()));
    read.Remove();
    // After Remove, a fresh object finds no file and reports Missing rather than an empty read.
    EXPECT_EQ(InstallManifest("Manifest Test").Load(), InstallManifest::Reading::Missing);
}

TEST(InstallManifest, CreatePathRecordsOnlyTheLevelsItCreated)
{
    const QString folder = velarix::test::HomeFile("manifest-path");
    ASSERT_TRUE(QDir().mkpath(folder + "/existing"));
    InstallManifest manifest("Path Test");
    manifest.Remove();
    // existing was made beforehand, so only new and newer, the levels CreatePath made, are
    // recorded. The same object lists them without a Load.
    EXPECT_EQ(manifest.CreatePath(folder + "/existing/new/newer"), InstallManifest::Creation::Done);
    EXPECT_FALSE(manifest.ListsFolder(folder + "/existing"));
    EXPECT_TRUE(manifest.ListsFolder(folder + "/existing/new"));
    EXPECT_TRUE(manifest.ListsFolder(folder + "/existing/new/newer"));
    // Below an ordinary file nothing can be made.
    QFile(folder + "/file").open(QIODevice::WriteOnly);
    // NotMade means the folder itself could not be created, unlike NotRecorded below.
    EXPECT_EQ(manifest.CreatePath(folder + "/file/sub"), InstallManifest::Creation::NotMade);
    manifest.Remove();
}

TEST(InstallManifest, WhatCannotBeRecordedIsSaid)
{
    const QString folder = velarix::test::HomeFile("manifest-blocked");
    InstallManifest manifest("Blocked Test");
    manifest.Remove();
    // A folder in the manifest's place: nothing can be appended to it.
    ASSERT_TRUE(QDir().mkpath(manifest.Path()));
    EXPECT_FALSE(manifest.AddFile(folder + "/file"));
    // A failed append leaves no entry in memory either.
    EXPECT_FALSE(manifest.ListsFile(folder + "/file"));
    EXPECT_FALSE(manifest.AddFolder(folder + "/made"));
    // NotRecorded: the folder is made on disk, as the next line checks, but its entry could not be
    // written.
    EXPECT_EQ(manifest.CreatePath(folder + "/new"), InstallManifest::Creation::NotRecorded);
    EXPECT_TRUE(QFileInfo(folder + "/new").isDir());
    ASSERT_TRUE(QDir().rmdir(manifest.Path()));
}

TEST(InstallManifest, KeepOnlyRewritesTheFileWithTheEntriesKept)
{
    const QString folder = velarix::test::HomeFile("manifest-keep");
    InstallManifest manifest("Keep Test");
    manifest.Remove();
    for (const char* name : {"/a", "/b", "/c/d"})
        ASSERT_TRUE(manifest.AddFile(folder + name));
    ASSERT_TRUE(manifest.AddFolder(folder + "/c"));
    // KeepOnly returns 0 on success. Only the folder c and the file under it match the prefix.
    ASSERT_EQ(manifest.KeepOnly([&folder](const QString& entry) { return entry.startsWith(folder + "/c"); }), 0);

    QFile file(manifest.Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The rewrite puts folder lines before file lines, although the folder was added last.
    EXPECT_EQ(file.readAll(), "D " + QFile::encodeName(folder) + "/c\nF " + QFile::encodeName(folder) + "/c/d\n");
    struct stat status
    {
    };
    ASSERT_EQ(stat(QFile::encodeName(manifest.Path()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    // Nothing kept leaves the file, empty: the product stays installed.
    ASSERT_EQ(manifest.KeepOnly([](const QString&) { return false; }), 0);
    InstallManifest read("Keep Test");
    EXPECT_EQ(read.Load(), InstallManifest::Reading::Read);
    EXPECT_TRUE(read.ListedFolders().isEmpty());
    EXPECT_EQ(manifest.Remove(), 0);
    // A second Remove finds no file and returns a nonzero code instead of 0.
    EXPECT_EQ(manifest.Remove(), 2);
}

// A link in the manifest's place is never written through: an append fails and says so, a rewrite
// replaces the link.
TEST(InstallManifest, ALinkInItsPlaceIsNeverWrittenThrough)
{
    const QString bait = velarix::test::HomeFile("manifest-bait");
    QFile baitFile(bait);
    ASSERT_TRUE(baitFile.open(QIODevice::WriteOnly) && baitFile.write("bait\n") == 5);
    baitFile.close();
    InstallManifest manifest("Link Test");
    manifest.Remove();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(manifest.Path()).path()));
    // The manifest's path is made a symbolic link to bait before anything is recorded.
    ASSERT_TRUE(QFile::link(bait, manifest.Path()));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(manifest.AddFile(bait + "-listed"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot record"), std::string::npos);
    // The full rewrite succeeds, and the checks below show the link was replaced by a regular file
    // while bait's bytes are unchanged.
    EXPECT_EQ(manifest.KeepOnly([](const QString&) { return true; }), 0);

    EXPECT_FALSE(QFileInfo(manifest.Path()).isSymLink());
    ASSERT_TRUE(baitFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(baitFile.readAll(), "bait\n");
    EXPECT_EQ(manifest.Remove(), 0);
}

} // namespace
