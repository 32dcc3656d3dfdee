/*
 * Checks where the folder helpers point, given environment variables that ScopedEnvironment sets
 * for one scope and then restores. Program, system data and system config folders come from
 * project variables taken only when absolute, with fixed fallbacks; the session's XDG lists are
 * read separately by EnvironmentFolderList, and relative entries are dropped from them. Further
 * tests cover the install roots, the 32-bit switch and whether the system folders can be created.
 */
#include "system/Folders.h"
#include "system/EnvironmentFolders.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(Folders, ProgramFolderIsOptOrAnAbsoluteOptDir)
{
    struct Case
    {
        std::optional<QByteArray> optDir;
        QString expected;
    };
    const Case cases[] = {
        {"/srv/opt/", "/srv/opt"},
        {"relative/opt", "/opt"},
        {"", "/opt"},
        {std::nullopt, "/opt"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment optDir("QUILLMARK_OPT_DIR", c.optDir);
        EXPECT_EQ(GetProgramFilesFolder(), c.expected) << c.optDir.value_or("(unset)").constData();
        EXPECT_EQ(GetNativeProgramFilesFolder(), c.expected);
    }
}

// What the install, the uninstall and the type registration write lies in the system's folders
// whatever the session's lists name, so that sudo and sudo -E change the same places: the seams'
// folders when absolute (the tests'), else /usr/local/share and /etc/xdg.
TEST(Folders, SystemFoldersAreFixedWhateverTheListsSay)
{
    // Session lists are set to paths that must not appear in any result below.
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", "/x/usr/share/gnome:/x/usr/local/share/:/x/usr/share/");
    ScopedEnvironment configDirs("XDG_CONFIG_DIRS", "/x/etc/xdg/xdg-gnome:/x/etc/xdg");
    const struct
    {
        std::optional<QByteArray> data;
        std::optional<QByteArray> config;
        QString expectedData;
        QString expectedConfig;
        // Started through sudo: root takes no seam of the project's.
        bool underSudo = false;
    } cases[] = {
        {std::nullopt, std::nullopt, "/usr/local/share", "/etc/xdg"},
        {"", "", "/usr/local/share", "/etc/xdg"},
        {"relative/share", "relative/xdg", "/usr/local/share", "/etc/xdg"},
        {"/srv/share/", "/srv/xdg/", "/srv/share", "/srv/xdg"},
        {"/srv/share/", "/srv/xdg/", ::geteuid() == 0 ? "/usr/local/share" : "/srv/share",
         ::geteuid() == 0 ? "/etc/xdg" : "/srv/xdg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.value_or("(unset)").toStdString() + (c.underSudo ? " under sudo" : ""));
        ScopedEnvironment data("QUILLMARK_SYSTEM_DATA_DIR", c.data);
        ScopedEnvironment config("QUILLMARK_SYSTEM_CONFIG_DIR", c.config);
        ScopedEnvironment sudo("SUDO_UID", c.underSudo ? std::optional<QByteArray>("1000") : std::nullopt);
        EXPECT_EQ(GetSystemDataFolder(), c.expectedData);
        EXPECT_EQ(GetCommonAppDataFolder(), c.expectedData);
        EXPECT_EQ(GetSystemConfigFolder(), c.expectedConfig);
        // The second install root is the system data folder with Quillmark appended.
        EXPECT_EQ(InstallRoots().value(1), c.expectedData + "/Quillmark");
    }
}

// The lists the programs read, in order; the defaults of the XDG rules when they have no entry.
TEST(Folders, ListsWithoutAnEntryAreTheXdgDefaults)
{
    const struct
    {
        const char* variable;
        std::optional<QByteArray> value;
        QStringList expected;
    } cases[] = {
        {"XDG_DATA_DIRS", std::nullopt, {"/usr/local/share", "/usr/share"}},
        {"XDG_DATA_DIRS", "", {"/usr/local/share", "/usr/share"}},
        {"XDG_DATA_DIRS", "relative:share/", {"/usr/local/share", "/usr/share"}},
        {"XDG_DATA_DIRS",
         "/x/usr/share/gnome:relative:/x/usr/local/share/",
         {"/x/usr/share/gnome", "/x/usr/local/share"}},
        {"XDG_CONFIG_DIRS", std::nullopt, {"/etc/xdg"}},
        {"XDG_CONFIG_DIRS", "/x/etc/xdg/xdg-gnome:/x/etc/xdg/", {"/x/etc/xdg/xdg-gnome", "/x/etc/xdg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value.value_or("(unset)").toStdString());
        ScopedEnvironment list(c.variable, c.value);
        EXPECT_EQ(EnvironmentFolderList(c.variable), c.expected);
    }
}

TEST(Folders, InstallerNamesOfTheSharedFolders)
{
    EXPECT_EQ(GetProgramFilesFolder(), velarix::test::HomeFile("opt"));
    EXPECT_EQ(GetCommonAppDataFolder(), velarix::test::HomeFile("data-dirs"));
    EXPECT_EQ(GetAppDataFolder(), velarix::test::HomeFile("data-home"));
    // Only the temp folder keeps a trailing slash.
    EXPECT_EQ(GetTempFolder(), velarix::test::HomeFile("tmp") + "/");
    EXPECT_EQ(InstallRoots(),
              QStringList({velarix::test::HomeFile("opt/Quillmark"), velarix::test::HomeFile("data-dirs/Quillmark")}));
}

TEST(Folders, ThirtyTwoBitBranchesOnlyThroughTheSeam)
{
    EXPECT_TRUE(IsWindows64Bit());
    SetWindows64BitForTesting(false);
    EXPECT_FALSE(IsWindows64Bit());
    // On 32-bit the native folder is empty while the program folder is unchanged.
    EXPECT_EQ(GetNativeProgramFilesFolder(), "");
    EXPECT_EQ(GetProgramFilesFolder(), velarix::test::HomeFile("opt"));
    // Switching back keeps later tests on the 64-bit branch.
    SetWindows64BitForTesting(true);
    EXPECT_EQ(GetNativeProgramFilesFolder(), velarix::test::HomeFile("opt"));
}

TEST(Folders, SystemFoldersCanBeChangedOnlyWhereTheyCanBeCreated)
{
    EXPECT_TRUE(CanChangeSystemFolders()); // the test's folders, created on demand
    const QString blocker = velarix::test::HomeFile("folder-blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const char* name : {"QUILLMARK_OPT_DIR", "QUILLMARK_SYSTEM_DATA_DIR"}) {
        // blocker is a plain file, so nothing can be created below it.
        ScopedEnvironment blocked(name, (blocker + "/below").toLocal8Bit());
        EXPECT_FALSE(CanChangeSystemFolders()) << name;
    }
    // The session's list of data folders is not where the install writes.
    ScopedEnvironment blocked("XDG_DATA_DIRS", (blocker + "/below").toLocal8Bit());
    EXPECT_TRUE(CanChangeSystemFolders());
}

} // namespace
