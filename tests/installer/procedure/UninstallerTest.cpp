#include "installer/InstallProcedure.h"

#include "tests/installer/procedure/InstallRootsTest.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <pwd.h>
#include <unistd.h>

namespace {

class Uninstaller : public InstallRootsTest
{
protected:
    void Install()
    {
        InstallSession session;
        RunInstall(session, nullptr);
    }

    QString UninstallString() const
    {
        return Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString");
    }

    // Runs the command line through a shell, as a desktop does, answering every box from the
    // answers; the exit code. The boxes shown are in prompts.
    int RunCommand(const QString& commandLine, const QStringList& answers, const QStringList& prefix = {})
    {
        const QString folder = Path("prompts");
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
        QFile script(folder + "/script");
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(answers.join('\n').toUtf8() + '\n');
        script.close();
        QFile::remove(folder + "/log");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QUILLMARK_PROMPT_SCRIPT", folder + "/script");
        environment.insert("QUILLMARK_PROMPT_LOG", folder + "/log");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start("sh", {"-c", prefix.join(' ') + " exec " + commandLine});
        EXPECT_TRUE(process.waitForFinished(60000));
        QFile log(folder + "/log");
        log.open(QIODevice::ReadOnly);
        prompts = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        QDir(folder).removeRecursively();
        return process.exitCode();
    }

    // The uninstaller's quoted path followed by the arguments.
    QString CommandWith(const QString& arguments) const
    {
        return "\"" + ProgramFolder() + "/quillmark-velarix3-uninstaller\" " + arguments;
    }

    QStringList prompts;
};

// The entries that are in one snapshot and not in the other, or differ.
QStringList Changes(const QMap<QString, QString>& from, const QMap<QString, QString>& to)
{
    QStringList changed;
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        if (to.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        if (!from.contains(it.key()))
            changed << it.key();
    }
    changed.sort();
    return changed;
}

TEST_F(Uninstaller, RemovesWhatTheInstallerPlacedAndKeepsTheRest)
{
    const struct
    {
        bool sortwickFolderExisted;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Sortwick folder existed " << c.sortwickFolderExisted);
        TearDown();
        SetUp();
        if (c.sortwickFolderExisted) {
            ASSERT_TRUE(QDir().mkpath(SortwickFolder()));
        }
        QFile userSetting(Path("data-dirs/Quillmark/Velarix 3/ColorFilm/Mine__Own.txt"));
        Install();
        ASSERT_TRUE(userSetting.open(QIODevice::WriteOnly));
        userSetting.close();
        const QString uninstallString = UninstallString();
        ASSERT_FALSE(uninstallString.isEmpty());

        EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 0);
        EXPECT_EQ(prompts, QStringList({"box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to "
                                        "uninstall Velarix 3?",
                                        "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete"}));

        // Gone: the program folder with the uninstaller, the factory settings, the desktop entry,
        // the uninstall entry and the manifest.
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/BlackAndWhite"));
        EXPECT_FALSE(QFileInfo::exists(DesktopEntry()));
        for (const int size : ProductIconSizes)
            EXPECT_FALSE(QFileInfo::exists(ProductIcon(size))) << size;
        EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
        EXPECT_EQ(UninstallString(), "");
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), "");
        // Kept: the read-only manual, the user's file, the association and the program's record.
        EXPECT_TRUE(QFileInfo::exists(DataFolder() + "/Velarix 3 Manual.pdf"));
        EXPECT_TRUE(QFileInfo::exists(userSetting.fileName()));
        EXPECT_TRUE(QFileInfo::exists(Path("data-dirs/mime/packages/quillmark-setting.xml")));
        EXPECT_TRUE(QFileInfo::exists(Path("data-dirs/applications/quillmark-sortwick.desktop")));
        EXPECT_EQ(Record("config-home", "Velarix 3", "installation/StandalonePath64"), ProgramFolder());
        // The router stays while "Legacy" lists it.
        EXPECT_EQ(QFileInfo::exists(SortwickFolder() + "/sortwick"), c.sortwickFolderExisted);
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Legacy"),
                  c.sortwickFolderExisted ? SortwickFolder() : QString());
    }
}

TEST_F(Uninstaller, AnsweredNoRemovesNothing)
{
    Install();
    const QMap<QString, QString> before = Snapshot();
    EXPECT_EQ(RunCommand(UninstallString(), {"No"}), 0);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(Changes(before, Snapshot()), QStringList());
}

TEST_F(Uninstaller, RefusedRunsChangeNothing)
{
    const struct
    {
        const char* name;
        QString arguments;
        int exitCode;
        QString box;
    } cases[] = {
        {"no product", "", 255,
         "box\tComing Soon!\tInformation\tOk\tNoButton\tComing Soon! The ability to double click and choose which "
         "product to uninstall!"},
        {"no rights", "\"Velarix 3\"", 220,
         "box\tUninstall\tCritical\tOk\tNoButton\tUninstall cannot proceed unless an Administrator is logged on. "
         "Please log on as an Administrator and try again"},
        {"a path for a product", "\"../../x\"", 0,
         "box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to uninstall ../../x?"},
        {"an unknown product", "\"Velarix 9\"", 0,
         "box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to uninstall Velarix 9?"},
    };
    Install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without rights: the program folder's root lies below an ordinary file.
        QStringList prefix;
        if (c.exitCode == 220) {
            QFile(Path("ordinary")).open(QIODevice::WriteOnly);
            prefix << "QUILLMARK_OPT_DIR=\"" + Path("ordinary/opt") + "\"";
        }
        const QMap<QString, QString> before = Snapshot();
        EXPECT_EQ(RunCommand(CommandWith(c.arguments), {"Yes", ""}, prefix), c.exitCode);
        EXPECT_EQ(prompts.value(0), c.box);
        EXPECT_EQ(Changes(before, Snapshot()), QStringList());
    }
}

TEST_F(Uninstaller, AnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become nobody";
    Install();
    // nobody may pass through the test folders to reach the program.
    for (QString folder = root; folder.startsWith(velarix::test::TestHome()); folder = QFileInfo(folder).path())
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7711));
    const QMap<QString, QString> before = Snapshot();
    EXPECT_EQ(RunCommand("setpriv --reuid=nobody --regid=nogroup --clear-groups " + UninstallString(), {"Yes", ""}),
              220);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith("box\tUninstall\tCritical\tOk\tNoButton\tUninstall cannot proceed"));
    EXPECT_EQ(Changes(before, Snapshot()), QStringList());
}

TEST_F(Uninstaller, RecordsPointingElsewhereDeleteNothingOutsideTheInstalledItems)
{
    const struct
    {
        const char* name;
        QString standalonePath;
    } cases[] = {
        {"/usr", "/usr"}, {"the home folder", "home"}, {"a folder outside the manifest", "opt/Quillmark/Other"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Install();
        const QString folder = c.standalonePath.startsWith('/') ? c.standalonePath : Path(c.standalonePath);
        QDir().mkpath(Path("opt/Quillmark/Other"));
        QFile(Path("opt/Quillmark/Other/keep")).open(QIODevice::WriteOnly);
        QFile(Path("home/keep")).open(QIODevice::WriteOnly);
        QSettings(Path("config-home/Quillmark/Velarix 3.conf"), QSettings::IniFormat)
            .setValue("installation/StandalonePath64", folder);
        const QMap<QString, QString> before = Snapshot();

        EXPECT_EQ(RunCommand(UninstallString(), {"Yes", ""}), 0);
        // The program stays with its folder, which the record no longer names.
        EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + "/quillmark-velarix3"));
        EXPECT_TRUE(QFileInfo::exists(Path("opt/Quillmark/Other/keep")));
        EXPECT_TRUE(QFileInfo::exists(Path("home/keep")));
        EXPECT_TRUE(QFileInfo::exists("/usr/bin"));
        for (const QString& changed : Changes(before, Snapshot())) {
            const bool installedItem =
                changed.startsWith("opt/Quillmark/Sortwick") || changed.startsWith("data-dirs/Quillmark/Velarix 3/") ||
                changed == "data-dirs/applications/quillmark-velarix3.desktop" ||
                (changed.startsWith("data-dirs/icons/hicolor/") && changed.endsWith("/apps/quillmark-velarix3.png")) ||
                changed == "data-dirs/applications/mimeinfo.cache" || changed.startsWith("config-dirs/Quillmark/");
            EXPECT_TRUE(installedItem) << changed.toStdString();
        }
    }
}

TEST_F(Uninstaller, LinkInsideAnInstalledFolderGoesAlone)
{
    Install();
    ASSERT_TRUE(QDir().mkpath(Path("outside/folder")));
    QFile(Path("outside/folder/keep")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(Path("outside/folder"), ProgramFolder() + "/link"));
    ASSERT_TRUE(QFile::link(Path("outside/folder/keep"), DataFolder() + "/ColorFilm/linked.f1s"));
    EXPECT_EQ(RunCommand(UninstallString(), {"Yes", ""}), 0);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
    EXPECT_FALSE(QFileInfo(DataFolder() + "/ColorFilm/linked.f1s").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Path("outside/folder/keep")));
}

} // namespace
