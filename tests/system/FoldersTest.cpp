#include "system/Folders.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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

TEST(Folders, InstallerNamesOfTheSharedFolders)
{
    EXPECT_EQ(GetProgramFilesFolder(), velarix::test::HomeFile("opt"));
    EXPECT_EQ(GetCommonAppDataFolder(), velarix::test::HomeFile("data-dirs"));
    EXPECT_EQ(GetAppDataFolder(), velarix::test::HomeFile("data-home"));
    EXPECT_EQ(GetTempFolder(), velarix::test::HomeFile("tmp") + "/");
    EXPECT_EQ(InstallRoots(),
              QStringList({velarix::test::HomeFile("opt/Quillmark"), velarix::test::HomeFile("data-dirs/Quillmark")}));
}

TEST(Folders, ThirtyTwoBitBranchesOnlyThroughTheSeam)
{
    EXPECT_TRUE(IsWindows64Bit());
    SetWindows64BitForTesting(false);
    EXPECT_FALSE(IsWindows64Bit());
    EXPECT_EQ(GetNativeProgramFilesFolder(), "");
    EXPECT_EQ(GetProgramFilesFolder(), velarix::test::HomeFile("opt"));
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
    for (const char* name : {"QUILLMARK_OPT_DIR", "XDG_DATA_DIRS"}) {
        ScopedEnvironment blocked(name, (blocker + "/below").toLocal8Bit());
        EXPECT_FALSE(CanChangeSystemFolders()) << name;
    }
}

} // namespace
