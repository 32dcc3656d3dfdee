/*
 * Exercises the deletion helpers on real files under the test home: DeleteFilesByPattern on one
 * folder, ClearSettingFolders on a settings folder and its subfolders, and DeleteFolderTree on
 * trees below the install roots. Each test builds files with MakeFile and Fresh, calls one helper,
 * then checks both the returned code and which paths remain. Exists treats a dangling symbolic
 * link as still present, so removal of a link is checked on the link itself and not on its target.
 */
#include "system/FileDeletion.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Creates the file with its folders; read-only leaves it without any write permission bit.
void MakeFile(const QString& path, bool readOnly = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("content");
    file.close();
    // Permissions are changed only after closing, because the write above needs them; the case
    // "read-only file stays" relies on this file keeping only read bits.
    if (readOnly)
        file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString Fresh(const QString& name)
{
    const QString path = velarix::test::HomeFile(name);
    // Removing first gives every caller an empty folder even when an earlier case or run left
    // files under the same name.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

QString OptRoot()
{
    return velarix::test::HomeFile("opt/Quillmark");
}

bool Exists(const QString& path)
{
    // QFileInfo::exists follows links, so a link whose target is gone would read as missing;
    // isSymLink keeps such a link counted.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

TEST(DeleteFilesByPattern, ResultsAndWhatStays)
{
    struct Case
    {
        const char* name;
        QStringList writable;
        QStringList readOnly;
        QString pattern;
        int result;
        int deleted;
        QStringList staying;
    };
    // Fields are the files to make, the pattern, the expected return, the count written to the
    // counter and the names left. In the third case z.pdf is deleted and a.pdf is not, yet the
    // result is 0 with a counter of 1. In the last, .hidden.pdf is not matched by *.pdf, so
    // nothing matches and the result is 1168.
    const Case cases[] = {
        {"matches without regard to case", {"a.PDF", "b.pdf", "c.txt"}, {}, "*.pdf", 0, 2, {"c.txt"}},
        {"read-only file stays", {"c.txt"}, {"Velarix 3 Manual.pdf"}, "*.pdf", 5, 0, {"Velarix 3 Manual.pdf", "c.txt"}},
        {"one deleted wins over a failure", {"z.pdf"}, {"a.pdf"}, "*.pdf", 0, 1, {"a.pdf"}},
        {"no match", {"c.txt", ".hidden.pdf"}, {}, "*.pdf", 1168, 0, {"c.txt", ".hidden.pdf"}},
    };
    for (const Case& c : cases) {
        const QString folder = Fresh("pattern");
        for (const QString& name : c.writable)
            MakeFile(folder + "/" + name);
        for (const QString& name : c.readOnly)
            MakeFile(folder + "/" + name, true);
        int counter = 0;
        EXPECT_EQ(DeleteFilesByPattern(c.pattern, folder, &counter), c.result) << c.name;
        EXPECT_EQ(counter, c.deleted) << c.name;
        // QDir::Hidden is needed so .hidden.pdf from the no-match case shows up among the files
        // left.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = c.staying;
        left.sort();
        expected.sort();
        EXPECT_EQ(left, expected) << c.name;
    }
    EXPECT_EQ(DeleteFilesByPattern("*.pdf", "relative/folder"), 87);
    // A missing folder gives the same 1168 as a folder where nothing matches.
    EXPECT_EQ(DeleteFilesByPattern("*.pdf", velarix::test::HomeFile("no-such-folder")), 1168);
}

TEST(ClearSettingFolders, DeletesOnlyTheFourPatternsAndOnlyEmptiedSubfolders)
{
    const QString folder = Fresh("settings");
    const QString outside = Fresh("settings-outside");
    MakeFile(folder + "/top.f1s");
    for (const char* name : {"a.f1s", "b.PNG", "c.jpg", "d.jpeg", "e.txt", "f.tif"})
        MakeFile(folder + "/ColorFilm/" + name);
    MakeFile(folder + "/BlackAndWhite/Neutral.f1s");
    MakeFile(folder + "/Nested/inner/x.f1s");
    QDir().mkpath(folder + "/Empty");
    MakeFile(outside + "/linked.f1s");
    // linked.f1s surviving shows that this link to a folder is not entered.
    ASSERT_TRUE(QFile::link(outside, folder + "/Link"));

    EXPECT_EQ(ClearSettingFolders(folder), 0);

    // Only first-level subfolders are cleared: the top file and the file two levels down stay.
    // Empty stays because only subfolders that this call empties are removed, while BlackAndWhite
    // loses its one file and goes.
    EXPECT_TRUE(Exists(folder + "/top.f1s"));
    EXPECT_EQ(QDir(folder + "/ColorFilm").entryList(QDir::Files), QStringList({"e.txt", "f.tif"}));
    EXPECT_FALSE(Exists(folder + "/BlackAndWhite"));
    EXPECT_TRUE(Exists(folder + "/Nested/inner/x.f1s"));
    EXPECT_TRUE(Exists(folder + "/Empty"));
    EXPECT_TRUE(Exists(outside + "/linked.f1s"));
}

TEST(DeleteFolderTree, RemovesATreeAndLinksWithoutFollowingThem)
{
    const QString outside = Fresh("outside");
    MakeFile(outside + "/canary");
    const QString tree = OptRoot() + "/Velarix 3";
    MakeFile(tree + "/quillmark-velarix3");
    MakeFile(tree + "/read-only", true);
    MakeFile(tree + "/.hidden");
    MakeFile(tree + "/sub/deeper/file");
    ASSERT_TRUE(QFile::link(outside, tree + "/sub/link-to-outside"));
    // A link placed directly in the install root; deleting it must remove the link alone, which
    // the canary check confirms.
    ASSERT_TRUE(QFile::link(outside, OptRoot() + "/top-link"));
    const QString common = velarix::test::HomeFile("data-dirs/Quillmark/Velarix 3");
    MakeFile(common + "/ColorFilm/a.f1s");

    EXPECT_EQ(DeleteFolderTree(tree), 0);
    EXPECT_EQ(DeleteFolderTree(OptRoot() + "/top-link"), 0);
    EXPECT_EQ(DeleteFolderTree(common), 0);

    EXPECT_FALSE(Exists(tree));
    EXPECT_FALSE(Exists(OptRoot() + "/top-link"));
    EXPECT_FALSE(Exists(common));
    EXPECT_TRUE(Exists(OptRoot()));
    EXPECT_TRUE(Exists(outside + "/canary"));
    // Asking again for a tree that is already gone gives 2 and not 0.
    EXPECT_EQ(DeleteFolderTree(tree), 2);
}

TEST(DeleteFolderTree, RefusesPathsOutsideTheInstallRoots)
{
    const QString outside = Fresh("refused");
    MakeFile(outside + "/canary");
    MakeFile(OptRoot() + "/canary");
    MakeFile(velarix::test::HomeFile("opt/QuillmarkOther/canary"));
    QFile::remove(OptRoot() + "/link-to-outside");
    ASSERT_TRUE(QFile::link(outside, OptRoot() + "/link-to-outside"));
    // Each path is outside the install roots, is a root itself, climbs out of one with .., only
    // shares a root's prefix, or reaches outside through a link; each must give 161 and leave the
    // canaries.
    const QString harmless[] = {
        outside,
        "relative/path",
        OptRoot(),
        OptRoot() + "/",
        OptRoot() + "/..",
        OptRoot() + "/../..",
        OptRoot() + "Other",
        velarix::test::HomeFile("opt/QuillmarkOther/canary"),
        OptRoot() + "/link-to-outside/canary",
        velarix::test::HomeFile("data-dirs/Quillmark"),
    };
    for (const QString& path : harmless)
        ASSERT_EQ(DeleteFolderTree(path), 161) << path.toStdString();
    // Only once the guard has held on harmless paths: the system's own folders.
    for (const char* path : {"/", "/usr", "//", "/usr/.."})
        EXPECT_EQ(DeleteFolderTree(path), 161) << path;
    EXPECT_TRUE(Exists(outside + "/canary"));
    EXPECT_TRUE(Exists(OptRoot() + "/canary"));
    EXPECT_TRUE(Exists(velarix::test::HomeFile("opt/QuillmarkOther/canary")));
    EXPECT_TRUE(Exists("/usr/bin"));
}

TEST(DeleteFolderTree, KeepsWhatCannotBeDeletedWithItsFolders)
{
    // Root is not stopped by the folder permissions this test relies on.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold root back";
    const QString tree = OptRoot() + "/Stuck";
    MakeFile(tree + "/free");
    MakeFile(tree + "/locked/file");
    // Without the write bit no entry in locked can be removed, so the call gives 5 while still
    // removing free.
    QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::ExeOwner);

    EXPECT_EQ(DeleteFolderTree(tree), 5);
    EXPECT_FALSE(Exists(tree + "/free"));
    EXPECT_TRUE(Exists(tree + "/locked/file"));
    // Restoring the write bit lets the second call clear the whole tree and leaves nothing behind
    // for later tests.
    QFile::setPermissions(tree + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(DeleteFolderTree(tree), 0);
}

} // namespace
