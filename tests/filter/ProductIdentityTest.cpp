/*
 * Checks the product's fixed names and facts, how the shared data folder is chosen from
 * XDG_DATA_DIRS, how the per-user data folder is found and made from XDG_DATA_HOME or HOME, and
 * how a ResourceSet pairs nested Init and Cleanup calls. Each environment change is held by a
 * ScopedEnvironment, so the prior value comes back when its scope ends. The two ResourceSet tests
 * share the global call counters and reset them first.
 */
#include "filter/ProductIdentity.h"
#include "filter/FilmKind.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/DesktopDataFolders.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProductIdentity, NamesOfProductAndFilterTypes)
{
    EXPECT_EQ(ProductName(), "Velarix 3");
    EXPECT_EQ(FilterTypeName(1), "Color Film");
    EXPECT_EQ(FilterTypeName(0), "Black and White Film");
    // FilmKinds().size() is one past the last kind, so that index and -1 both fall outside the
    // table and give "Unknown".
    EXPECT_EQ(FilterTypeName(FilmKinds().size()), "Unknown");
    EXPECT_EQ(FilterTypeName(-1), "Unknown");
}

TEST(ProductIdentity, ProductFacts)
{
    EXPECT_EQ(ManualFileName(), "Velarix 3 Manual.pdf");
    EXPECT_EQ(ProductHomePageUrl(), "http://www." + MakerDomain() + "/velarix");
    EXPECT_EQ(NeutralSettingName(), "Neutral");
    // The neutral setting belongs to no category, so its category is the empty string.
    EXPECT_EQ(NeutralSettingCategory(), "");
    EXPECT_EQ(ProductFolder("/usr/share"), "/usr/share/Quillmark/Velarix 3");
    // A null base gives a null result rather than a path built from an empty folder.
    EXPECT_EQ(ProductFolder(QString()), QString());
}

// As the XDG rules look data files up: the first entry of the list that holds the product folder,
// so that a desktop whose list starts with folders of its own finds what the install placed.
TEST(ProductIdentity, CommonDataFolderIsTheFirstDataDirThatHoldsTheProductFolder)
{
    // Each case read from the desktop-lists file is one desktop; Prepare makes its folders before
    // its list is set as XDG_DATA_DIRS.
    for (const velarix::test::DesktopDataFolders& desktop :
         velarix::test::DesktopDataFolderCases(velarix::test::HomeFile("desktop-lists"))) {
        SCOPED_TRACE(desktop.name);
        desktop.Prepare();
        ScopedEnvironment dirs("XDG_DATA_DIRS", desktop.list.toLocal8Bit());
        // When no entry holds the product folder, holder is empty and the expectation falls back
        // to the list's first entry.
        EXPECT_EQ(GetCommonDataFolder(), desktop.holder.isEmpty() ? desktop.first : desktop.holder);
    }
    // A file in the product folder's place is no product folder.
    const QString base = velarix::test::HomeFile("desktop-file");
    // Folder a gets only "Quillmark", and folder b gets the full product folder.
    ASSERT_TRUE(QDir().mkpath(base + "/a/Quillmark") && QDir().mkpath(base + "/b/Quillmark/Velarix 3"));
    // A plain file takes the product folder's place in a, so a comes first in the list but must
    // still lose to b.
    QFile file(base + "/a/Quillmark/Velarix 3");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ScopedEnvironment dirs("XDG_DATA_DIRS", (base + "/a:" + base + "/b").toLocal8Bit());
    EXPECT_EQ(GetCommonDataFolder(), base + "/b");
}

TEST(ProductIdentity, CommonDataFolderIsFirstAbsoluteDataDirWhenNoneHoldsTheProductFolder)
{
    struct Case
    {
        std::optional<QByteArray> dataDirs;
        QString expected;
    };
    // "relative/a" is skipped for not being absolute, and "/opt/b/" comes back without its
    // trailing slash. A backslash is kept as it stands. An empty list, a list of relative entries
    // only and an unset variable all fall back to /usr/local/share.
    const Case cases[] = {
        {"/opt/a:/opt/b", "/opt/a"}, {"relative/a:/opt/b/", "/opt/b"}, {"/opt/back\\slash", "/opt/back\\slash"},
        {"", "/usr/local/share"},    {"relative", "/usr/local/share"}, {std::nullopt, "/usr/local/share"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment dirs("XDG_DATA_DIRS", c.dataDirs);
        // The unset case prints "(unset)" in a failure message, because there is no value to
        // print.
        EXPECT_EQ(GetCommonDataFolder(), c.expected) << c.dataDirs.value_or("(unset)").constData();
    }
}

TEST(ProductIdentity, CommonDataFolderIsNotCreated)
{
    const QString missing = velarix::test::TestHome() + "/no-such-common";
    ScopedEnvironment dirs("XDG_DATA_DIRS", missing.toLocal8Bit());
    // The missing folder is still the answer, because it is the first absolute entry; the next
    // line checks that asking did not create it.
    EXPECT_EQ(GetCommonDataFolder(), missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(ProductIdentity, UserDataFolderIsCreatedFromDataHomeOrHome)
{
    const QString root = velarix::test::TestHome() + "/user-data";
    {
        // An absolute XDG_DATA_HOME is used as it stands and is created when missing.
        ScopedEnvironment dataHome("XDG_DATA_HOME", (root + "/xdg").toLocal8Bit());
        EXPECT_EQ(GetUserDataFolder(), root + "/xdg");
        EXPECT_TRUE(QFileInfo(root + "/xdg").isDir());
    }
    // The home is there; the folders below it are made.
    ASSERT_TRUE(QDir().mkpath(root + "/home"));
    ScopedEnvironment home("HOME", (root + "/home").toLocal8Bit());
    // An unset XDG_DATA_HOME and a relative one both fall back to HOME plus "/.local/share".
    for (std::optional<QByteArray> dataHome : {std::optional<QByteArray>(), std::optional<QByteArray>("relative")}) {
        ScopedEnvironment unset("XDG_DATA_HOME", dataHome);
        EXPECT_EQ(GetUserDataFolder(), root + "/home/.local/share");
        EXPECT_TRUE(QFileInfo(root + "/home/.local/share").isDir());
    }
    // The relative value is never created below the current folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/relative"));
}

TEST(ProductIdentity, UserDataFolderIsEmptyWhenItCannotBeHad)
{
    const QString root = velarix::test::TestHome() + "/user-data-missing";
    {
        ScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
        // A relative HOME cannot be used either, so no data folder can be derived from the
        // environment.
        ScopedEnvironment home("HOME", QByteArray("relative-home"));
        // Root has a home of its own all the same, the one of the password database.
        EXPECT_EQ(GetUserDataFolder(), ::geteuid() == 0 ? velarix::test::RootsHome() + "/.local/share" : QString());
        EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/relative-home"));
    }
    QDir().mkpath(root);
    // A regular file at "file" makes "file/data" impossible to create, so the call must answer an
    // empty string.
    QFile blocker(root + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScopedEnvironment dataHome("XDG_DATA_HOME", (root + "/file/data").toLocal8Bit());
    EXPECT_EQ(GetUserDataFolder(), QString());
}

// These count the calls made through the installed functions, so the tests can see when the set
// really initializes or cleans up.
int initCalls = 0;
int cleanupCalls = 0;
int CountInit()
{
    return ++initCalls;
}
int CountCleanup()
{
    return ++cleanupCalls;
}

TEST(ResourceSet, RunCleanupKeepsTheStartUpRegistration)
{
    // The first Init calls the init function and the nested second one does not. The first Cleanup
    // only balances the second Init, and the second Cleanup calls the cleanup function. A third
    // Cleanup finds nothing to undo. A later Init starts over and raises initCalls to 2.
    initCalls = cleanupCalls = 0;
    ResourceSet set;
    set.SetFunctions(CountInit, CountCleanup);
    set.Init(); // start-up
    set.Init(); // filter run
    set.Cleanup();
    EXPECT_EQ(initCalls, 1);
    EXPECT_EQ(cleanupCalls, 0);
    set.Cleanup(); // end of the program
    EXPECT_EQ(cleanupCalls, 1);
    set.Cleanup(); // unbalanced: nothing left to remove
    EXPECT_EQ(cleanupCalls, 1);
    set.Init();
    EXPECT_EQ(initCalls, 2);
}

TEST(ResourceSet, FunctionsInstalledLateRegisterAnOpenSet)
{
    initCalls = cleanupCalls = 0;
    ResourceSet set;
    set.Init();
    // The set is already open when the functions arrive, so SetFunctions calls init at once, and
    // the matching Cleanup then calls cleanup.
    set.SetFunctions(CountInit, CountCleanup);
    EXPECT_EQ(initCalls, 1);
    set.Cleanup();
    EXPECT_EQ(cleanupCalls, 1);
}

} // namespace
