// Root run with another user's environment (sudo -E) installs and uninstalls in root's own folders,
// as plain sudo does, and reads, makes and changes nothing in the user's.
#include "installer/InstallProcedure.h"
#include "installer/InstallationKeys.h"
#include "installer/UninstallProcedure.h"

#include "tests/installer/procedure/InstallRootsTest.h"
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <string>
#include <unistd.h>

namespace {

using velarix::test::AnotherUsersEnvironment;
using velarix::test::RootsHome;
using velarix::test::ScopedVariable;

class RootWithAnotherUsersEnvironment : public InstallRootsTest
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, as under sudo -E";
        InstallRootsTest::SetUp();
        user = std::make_unique<AnotherUsersEnvironment>(Path("sudo"), Path("data-dirs"), Path("config-dirs"));
    }

    void TearDown() override
    {
        user.reset();
        InstallRootsTest::TearDown();
    }

    QString RootsRecord(const QString& key) const
    {
        return QSettings(RootsHome() + "/.config/Quillmark/Velarix 3.conf", QSettings::IniFormat).value(key).toString();
    }

    std::unique_ptr<AnotherUsersEnvironment> user;
};

// The environment plain sudo gives root: its own home and none of the user's folders; the system
// folders are the test's.
class PlainSudo
{
public:
    explicit PlainSudo(const QString& dataFolder, const QString& configFolder)
        : home("HOME", RootsHome())
        , config("XDG_CONFIG_HOME", QString())
        , data("XDG_DATA_HOME", QString())
        , runtime("XDG_RUNTIME_DIR", QString())
        , dataFolders("XDG_DATA_DIRS", dataFolder)
        , configFolders("XDG_CONFIG_DIRS", configFolder)
    {
    }

private:
    ScopedVariable home, config, data, runtime, dataFolders, configFolders;
};

TEST_F(RootWithAnotherUsersEnvironment, InstallsAndUninstallsWherePlainSudoDoesAndTouchesNothingOfTheUsers)
{
    for (const bool uninstallWithPlainSudo : {false, true}) {
        SCOPED_TRACE(uninstallWithPlainSudo ? "uninstalled with plain sudo" : "uninstalled with sudo -E");
        TearDown();
        SetUp();
        const QMap<QString, QString> before = user->Snapshot();
        InstallSession session;
        RecordingSink sink(session);
        testing::internal::CaptureStderr();
        RunInstall(session, &sink);
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(sink.errors, QStringList());
        EXPECT_EQ(RootsRecord("installation/StandalonePath64"), ProgramFolder());
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), SortwickFolder());
        EXPECT_TRUE(QFileInfo::exists(ManifestPath()));
        EXPECT_TRUE(QFileInfo::exists(DesktopEntry()));
        EXPECT_TRUE(QFileInfo::exists(ProductIcon()));
        // Each folder not taken is named once, with the folder taken in its place.
        for (const QString& taken : {RootsHome(), RootsHome() + "/.config", Path("data-dirs"), Path("config-dirs")}) {
            EXPECT_NE(said.find(" " + taken.toStdString() + " is used in its place"), std::string::npos)
                << taken.toStdString() << "\n"
                << said;
        }

        {
            std::unique_ptr<PlainSudo> plainSudo;
            if (uninstallWithPlainSudo)
                plainSudo = std::make_unique<PlainSudo>(Path("data-dirs"), Path("config-dirs"));
            EXPECT_EQ(UninstallProduct(InstalledProduct).GetOutcome(), UninstallResult::Outcome::Removed);
        }
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
        EXPECT_FALSE(QFileInfo::exists(DesktopEntry()));
        EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
        EXPECT_EQ(Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString"), "");
        EXPECT_EQ(user->Snapshot(), before);
    }
}

} // namespace
