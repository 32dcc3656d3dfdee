// Root run with another user's environment (sudo -E) installs and uninstalls in the system's folders,
// as plain sudo does, whatever the session's lists of folders name, and reads, makes and changes
// nothing in the user's.
#include "installer/InstallProcedure.h"
#include "installer/InstallationKeys.h"

#include "tests/installer/procedure/InstallRootsTest.h"
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using velarix::test::AnotherUsersEnvironment;
using velarix::test::RootsHome;
using velarix::test::ScopedVariable;

// The environment a program run as root gets: the variables set or removed for the life of the
// object.
class RootsEnvironment
{
public:
    virtual ~RootsEnvironment() = default;

protected:
    void Set(const char* name, const QString& value)
    {
        variables.push_back(std::make_unique<ScopedVariable>(name, value));
    }

private:
    std::vector<std::unique_ptr<ScopedVariable>> variables;
};

// sudo -E on a desktop: the user's folders (AnotherUsersEnvironment) and the session's lists.
class SudoKeepingTheEnvironment : public RootsEnvironment
{
public:
    SudoKeepingTheEnvironment(const QString& dataFolders, const QString& configFolders)
    {
        Set("XDG_DATA_DIRS", dataFolders);
        Set("XDG_CONFIG_DIRS", configFolders);
    }
};

// Plain sudo: root's home from the password database and no XDG variable at all. The project's own
// seams stay, standing for the system's folders.
class PlainSudo : public RootsEnvironment
{
public:
    PlainSudo()
    {
        Set("HOME", RootsHome());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR",
                                 "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
            Set(name, QString());
    }
};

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

    // Runs the installed uninstaller for the product in this process's environment, answering Yes;
    // the boxes it showed.
    QStringList RunUninstaller()
    {
        EXPECT_EQ(RunCommand('"' + ProgramFolder() + "/quillmark-velarix3-uninstaller\" \"" + InstalledProduct + '"',
                             {"Yes"}),
                  0);
        return prompts;
    }

    std::unique_ptr<AnotherUsersEnvironment> user;
};

// Every entry below the folder by its path relative to it.
QStringList Entries(const QString& folder)
{
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : QStringList(entries)) {
        if (QFileInfo(folder + '/' + entry).isDir() && !QFileInfo(folder + '/' + entry).isSymLink()) {
            for (const QString& below : Entries(folder + '/' + entry))
                entries << entry + '/' + below;
        }
    }
    entries.sort();
    return entries;
}

// With the lists of a GNOME session and of one where flatpak puts its exports first, folders below
// "system" standing for the system's and the test's system folders for /usr/local/share and
// /etc/xdg: an install under sudo -E is uninstalled completely under plain sudo, and the reverse.
// The install writes nothing into the other folders the lists name, and the uninstall finds the
// manifest and the uninstall entry whatever its own environment.
TEST_F(RootWithAnotherUsersEnvironment, InstallsAndUninstallsWherePlainSudoDoesAndTouchesNothingOfTheUsers)
{
    const QString system = Path("system");
    const struct
    {
        const char* desktop;
        QString dataFolders;
        QString configFolders;
    } desktops[] = {
        {"GNOME", system + "/usr/share/gnome:" + Path("data-dirs") + "/:" + system + "/usr/share/",
         system + "/etc/xdg/xdg-gnome:" + Path("config-dirs")},
        {"flatpak",
         "%1:" + system + "/var/lib/flatpak/exports/share:" + Path("data-dirs") + "/:" + system + "/usr/share/",
         Path("config-dirs")},
    };
    for (const auto& desktop : desktops) {
        for (const bool installWithSudoE : {true, false}) {
            SCOPED_TRACE(std::string(desktop.desktop) +
                         (installWithSudoE ? ": installed with sudo -E, uninstalled with plain sudo"
                                           : ": installed with plain sudo, uninstalled with sudo -E"));
            TearDown();
            SetUp();
            // The user's own exports come first in flatpak's list.
            const QString dataFolders = QString(desktop.dataFolders).replace("%1", user->Folders()[4]);
            for (const QString& folder : (dataFolders + ':' + desktop.configFolders).split(':'))
                ASSERT_TRUE(QDir().mkpath(folder));
            const QStringList systemBefore = Entries(system);
            const QMap<QString, QString> usersBefore = user->Snapshot();
            const auto environment = [&](bool sudoE) -> std::unique_ptr<RootsEnvironment> {
                if (sudoE)
                    return std::make_unique<SudoKeepingTheEnvironment>(dataFolders, desktop.configFolders);
                return std::make_unique<PlainSudo>();
            };

            QStringList placed;
            {
                const std::unique_ptr<RootsEnvironment> installing = environment(installWithSudoE);
                InstallSession session;
                RecordingSink sink(session);
                testing::internal::CaptureStderr();
                RunInstall(session, &sink);
                const std::string said = testing::internal::GetCapturedStderr();
                EXPECT_EQ(sink.errors, QStringList());
                // Each of the user's folders not taken is named, with root's own taken in its place.
                for (const QString& taken : {RootsHome(), RootsHome() + "/.config"}) {
                    EXPECT_EQ(said.find(" " + taken.toStdString() + " is used in its place") != std::string::npos,
                              installWithSudoE)
                        << said;
                }
            }
            EXPECT_EQ(RootsRecord("installation/StandalonePath64"), ProgramFolder());
            EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), SortwickFolder());
            ASSERT_TRUE(QFileInfo::exists(ManifestPath()));
            EXPECT_NE(UninstallString(), "");
            placed = ManifestEntries('F');
            for (const QString& file : {DataFolder() + "/Velarix 3 Manual.pdf",
                                        DataFolder() + '/' + FactorySettings().first(), DesktopEntry(), ProductIcon()})
                EXPECT_TRUE(placed.contains(QDir(root).relativeFilePath(file))) << file.toStdString();

            QStringList boxes;
            {
                const std::unique_ptr<RootsEnvironment> uninstalling = environment(!installWithSudoE);
                boxes = RunUninstaller();
            }
            ASSERT_EQ(boxes.value(1), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete")
                << boxes.join('\n').toStdString();
            // Only the read-only manual stays, as the uninstall leaves it.
            const QString manual = QDir(root).relativeFilePath(DataFolder() + "/Velarix 3 Manual.pdf");
            for (const QString& file : placed)
                EXPECT_EQ(QFileInfo::exists(Path(file)), file == manual) << file.toStdString();
            EXPECT_EQ(Entries(DataFolder()), QStringList({"Velarix 3 Manual.pdf"}));
            EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
            EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
            EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
            EXPECT_EQ(UninstallString(), "");
            EXPECT_EQ(Entries(system), systemBefore);
            EXPECT_EQ(user->Snapshot(), usersBefore);
        }
    }
}

} // namespace
