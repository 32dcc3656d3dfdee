// The real sortwick, started as the desktop starts it, answering its prompts from a script.
#include "router/SortwickApp.h"
#include "system/FileVersion.h"
#include "system/Folders.h"
#include "system/UserRuntimeFolder.h"
#include "tests/router/RouterFixture.h"
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

using velarix::test::WaitLimitMilliseconds;

// Runs the built sortwick as a child process. Its prompt script and prompt log point into a folder
// made for each test. The log keeps lines across runs within a test, and the tests compare it with
// expected boxes.
class SortwickProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A new 128-bit id gives each test its own folder below the test home.
        folder = velarix::test::HomeFile("program/" + QUuid::createUuid().toString(QUuid::Id128));
        ASSERT_TRUE(QDir().mkpath(folder));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLMARK_PROMPT_SCRIPT", folder + "/script.txt");
        environment.insert("QUILLMARK_PROMPT_LOG", folder + "/prompts.log");
        // The desktop's tools also need the system's own MIME and desktop data, after the system data
        // folder that the registration writes.
        environment.insert("XDG_DATA_DIRS", GetSystemDataFolder() + ":/usr/share");
        // The script is empty and the log is not made here, so LogLines reads an empty list until
        // a run records a box.
        WriteBytes(folder + "/script.txt", QByteArray());
    }

    // Runs the program to its end; its exit code.
    int Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        // Forwarded channels send the child's output straight to the test's output, so nothing is
        // left to read afterwards.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(WaitLimitMilliseconds)) << program.toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    // VELARIX_SORTWICK is a string literal path, also spliced into the expected Exec line below.
    int RunSortwick(const QStringList& arguments) { return Run(VELARIX_SORTWICK, arguments, environment); }

    // What desktop-file-validate says of a desktop entry (errors, warnings and hints), with its
    // exit code when it fails: empty for a clean entry.
    QString Validation(const QString& entry) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        // Merged channels put errors, warnings and hints into one text. A failing exit appends
        // "exit N", so even a silent failure gives a non-empty result.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start("desktop-file-validate", {entry});
        EXPECT_TRUE(process.waitForFinished(WaitLimitMilliseconds));
        const QString messages = QString::fromUtf8(process.readAll());
        return process.exitCode() == 0 ? messages : messages + QString("exit %1").arg(process.exitCode());
    }

    QStringList LogLines() const
    {
        // Splitting leaves an empty piece after the last line feed, and a missing log gives one
        // empty piece. Removing them makes both cases an empty list.
        QStringList lines = QString::fromUtf8(ReadBytes(folder + "/prompts.log")).split('\n');
        lines.removeAll(QString());
        return lines;
    }

    // Waits until the log holds a whole line; the lines.
    QStringList WaitForLog() const
    {
        const QString log = folder + "/prompts.log";
        // A trailing line feed means the last line is whole. This is for runs that the test does
        // not wait on itself, such as one started through gio.
        velarix::test::WaitUntil([&] { return ReadBytes(log).endsWith('\n'); });
        return LogLines();
    }

    // The files that the association consists of, with their bytes.
    static QMap<QString, QByteArray> Association()
    {
        // Adds the single mimeapps.list from the config folder to the whole system data tree, so
        // two calls compare every file's bytes and mode.
        auto files = TreeSnapshot(GetSystemDataFolder());
        files.insert("mimeapps.list", ReadBytes(GetSystemConfigFolder() + "/mimeapps.list"));
        return files;
    }

    QString folder;
    QProcessEnvironment environment;
};

// The log line of a warning with only Ok, tab-separated: kind, caption, icon, buttons, default
// button, text.
QString Box(const QString& text)
{
    return "box\tSortwick\tWarning\tOk\tNoButton\t" + text;
}

TEST_F(SortwickProgramTest, RegistrationWritesTheSameAssociationEveryTime)
{
    const QString applications = GetSystemDataFolder() + "/applications";
    // Preloads a stale entry and a mimeapps.list whose quillmark default has blanks around its
    // equals sign and sits between other keys. This shows the entry is rewritten whole and the key
    // is replaced without disturbing other lines.
    WriteBytes(applications + "/quillmark-sortwick.desktop", "[Desktop Entry]\nType=Application\nName=Old\n"
                                                             "Exec=old %f\nActions=print;\n");
    WriteBytes(GetSystemConfigFolder() + "/mimeapps.list",
               "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
               "text/plain=editor.desktop\napplication/x-quillmark-setting = old.desktop\n"
               "image/jpeg=viewer.desktop\n");

    // Run with no arguments, the program registers and shows no box on success.
    ASSERT_EQ(RunSortwick({}), 0);
    EXPECT_TRUE(LogLines().isEmpty());
    const QString entry = applications + "/quillmark-sortwick.desktop";
    EXPECT_EQ(ReadBytes(entry), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Sortwick\n"
                                "Comment=File Quillmark setting files into the settings folder of their product\n"
                                "Exec=\"" VELARIX_SORTWICK "\" %f\n"
                                "MimeType=application/x-quillmark-setting;\n"
                                "Icon=quillmark-sortwick\n"
                                "NoDisplay=true\n");
    // The quillmark default moves to the top of Default Applications and its old line is dropped.
    // The other sections and keys keep their order.
    EXPECT_EQ(ReadBytes(GetSystemConfigFolder() + "/mimeapps.list"),
              "[Added Associations]\nimage/png=viewer.desktop;\n\n[Default Applications]\n"
              "application/x-quillmark-setting=quillmark-sortwick.desktop\n"
              "text/plain=editor.desktop\nimage/jpeg=viewer.desktop\n");
    // Each of the three sizes must get both the program icon and the file-type icon, checked only
    // by the PNG signature.
    for (const char* size : {"16x16", "32x32", "48x48"}) {
        const QString icons = GetSystemDataFolder() + "/icons/hicolor/" + size;
        EXPECT_EQ(ReadBytes(icons + "/apps/quillmark-sortwick.png").left(4), "\x89PNG") << size;
        EXPECT_EQ(ReadBytes(icons + "/mimetypes/application-x-quillmark-setting.png").left(4), "\x89PNG") << size;
    }
    EXPECT_TRUE(ReadBytes(GetSystemDataFolder() + "/mime/packages/quillmark-setting.xml")
                    .contains("<comment>Quillmark Filter Setting Document</comment>"));
    // The two cache files show that the MIME and desktop database tools were run.
    EXPECT_TRUE(QFile::exists(GetSystemDataFolder() + "/mime/mime.cache"));
    EXPECT_TRUE(ReadBytes(applications + "/mimeinfo.cache")
                    .contains("application/x-quillmark-setting=quillmark-sortwick.desktop;"));

    // A second registration must leave every file, its bytes and its mode unchanged.
    const auto once = Association();
    ASSERT_EQ(RunSortwick({}), 0);
    EXPECT_EQ(Association(), once);

    // The entry must pass desktop-file-validate without even a hint, and xdg-mime must name it as
    // the type's default.
    EXPECT_EQ(Validation(entry), "");
    QProcess query;
    query.setProcessEnvironment(environment);
    query.start("xdg-mime", {"query", "default", "application/x-quillmark-setting"});
    ASSERT_TRUE(query.waitForFinished(WaitLimitMilliseconds));
    EXPECT_EQ(query.readAllStandardOutput().trimmed(), "quillmark-sortwick.desktop");
}

TEST_F(SortwickProgramTest, OpeningASettingOnTheDesktopRoutesItThroughAProgramInAFolderWithBlanks)
{
    // Blanks, quotes and a dollar sign in the path test the quoting of Exec: the desktop must run
    // exactly this path without expanding $HOME.
    const QString installed = GetProgramFilesFolder() + "/Quillmark/Sort \"wick\" $HOME/sortwick";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(installed);
    ASSERT_TRUE(QFile::copy(VELARIX_SORTWICK, installed));
    ASSERT_EQ(Run(installed, {}, environment), 0);
    EXPECT_EQ(Validation(GetSystemDataFolder() + "/applications/quillmark-sortwick.desktop"), "");

    ASSERT_TRUE(QDir().mkpath(folder + "/My Settings"));
    const QString source = WriteProductSetting(folder + "/My Settings/Warm Portrait.f1s", "BlackAndWhite");
    // gio opens the file through the registered association, so the program is started by the
    // desktop rather than by the test, and the log is awaited instead.
    ASSERT_EQ(Run("gio", {"open", source}, environment), 0);
    // The target folder is the product's set, Velarix 3, and the filter class written into the
    // setting. The source's file name is kept.
    const QString target = GetUserDataFolder() + "/Quillmark/Velarix 3/BlackAndWhite/Warm Portrait.f1s";
    EXPECT_EQ(WaitForLog(), QStringList {Box(Imported(target))});
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
}

// Root with another user's environment (sudo -E) files the setting where plain sudo would, in
// root's own data folder, names the folders it did not take, and touches nothing of the user's.
TEST_F(SortwickProgramTest, AsRootWithAnotherUsersEnvironmentFilesTheSettingInRootsOwnFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString source = WriteProductSetting(folder + "/Warm Portrait.f1s", "BlackAndWhite");
    // Snapshot of her files before the run must equal the one after, which checks that nothing of
    // hers was touched.
    const velarix::test::AnotherUsersEnvironment user(folder + "/sudo", GetSystemDataFolder(), GetSystemConfigFolder());
    const QMap<QString, QString> before = user.Snapshot();
    QProcessEnvironment rootsEnvironment = user.ForPrograms();
    // The prompt variables are carried over so that the run still logs to this test's folder.
    for (const char* name : {"QUILLMARK_PROMPT_SCRIPT", "QUILLMARK_PROMPT_LOG"})
        rootsEnvironment.insert(name, environment.value(name));
    QProcess process;
    process.setProcessEnvironment(rootsEnvironment);
    process.start(VELARIX_SORTWICK, {source});
    ASSERT_TRUE(process.waitForFinished(WaitLimitMilliseconds));
    EXPECT_EQ(process.exitCode(), 0);
    // Standard error is kept because the program reports there which variables it replaced.
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());

    // Root's own data folder below root's home, not the data folder named in her environment.
    const QString data = velarix::test::RootsHome() + "/.local/share";
    const QString target = data + "/Quillmark/Velarix 3/BlackAndWhite/Warm Portrait.f1s";
    EXPECT_EQ(LogLines(), QStringList {Box(Imported(target))});
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_TRUE(velarix::test::VariablesSaidChanged(said).value("replaced").contains("XDG_DATA_HOME"))
        << said.toStdString();
    EXPECT_EQ(user.Snapshot(), before);
}

// Registered by root with another user's environment, the association is written only where no
// other user controls the folder, and the desktop's tools are root's own and run with root's own
// environment: nothing through which code is loaded reaches them.
TEST_F(SortwickProgramTest, AsRootWithAnotherUsersEnvironmentRegistersWithRootsOwnToolsAndEnvironment)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString data = GetSystemDataFolder();
    const QString config = GetSystemConfigFolder();
    const velarix::test::AnotherUsersEnvironment user(folder + "/sudo", data, config);
    // Her tools come first in the program folders; root's own record the environment they get.
    const QString hers = user.MakeFolder("bin");
    const QString roots = folder + "/tools";
    for (const QString& tool : QStringList {"update-mime-database", "update-desktop-database"}) {
        // Her copy of each tool marks that it ran by creating "ran" beside itself. Root's copy
        // writes the environment it received beside itself. Her folder leads PATH, so only a
        // lookup that passes over it reaches root's copies.
        WriteBytes(hers + '/' + tool, "#!/bin/sh\n: > \"$(dirname \"$0\")/ran\"\n");
        WriteBytes(roots + '/' + tool, "#!/bin/sh\nenv > \"$0.environment\"\n");
        for (const QString& script : {hers + '/' + tool, roots + '/' + tool})
            ASSERT_EQ(::chmod(QFile::encodeName(script).constData(), 0755), 0);
        // Her scripts are owned by uid and gid 65534, so they are not root's.
        ASSERT_EQ(::chown(QFile::encodeName(hers + '/' + tool).constData(), 65534, 65534), 0);
    }
    const velarix::test::ScopedVariable path("PATH", hers + ':' + roots + ':' + qEnvironmentVariable("PATH"));
    // Sticky folders in which she made the association's folders and files first.
    const velarix::test::ScopedVariable dataFolders("XDG_DATA_DIRS", user.MakeStickyFolder("share") + ':' + data);
    const velarix::test::ScopedVariable configFolders("XDG_CONFIG_DIRS", user.MakeStickyFolder("xdg") + ':' + config);
    // Variables through which Qt, GTK and GIO load modules. None of them may reach the tools.
    const velarix::test::ScopedVariable plugins("QT_PLUGIN_PATH", user.MakeFolder("plugins"));
    const velarix::test::ScopedVariable modules("GTK_MODULES", "quillmarkmarker");
    const velarix::test::ScopedVariable gio("GIO_EXTRA_MODULES", user.MakeFolder("gio"));
    // Her buses, which would start her program, her character sets and locales, and a time zone
    // read from a descriptor.
    const QString busAddress = "unixexec:path=" + hers + "/update-mime-database";
    const velarix::test::ScopedVariable sessionBus("DBUS_SESSION_BUS_ADDRESS", busAddress);
    const velarix::test::ScopedVariable accessibilityBus("AT_SPI_BUS_ADDRESS", busAddress);
    const velarix::test::ScopedVariable characterSets("GCONV_PATH", user.MakeFolder("gconv"));
    const velarix::test::ScopedVariable locales("LOCPATH", user.MakeFolder("locale"));
    const velarix::test::ScopedVariable zone("TZ", "/proc/self/fd/0");
    const QMap<QString, QString> before = user.Snapshot();
    QProcessEnvironment rootsEnvironment = user.ForPrograms();
    for (const char* name : {"QUILLMARK_PROMPT_SCRIPT", "QUILLMARK_PROMPT_LOG"})
        rootsEnvironment.insert(name, environment.value(name));

    // Registration with her environment must still exit 0 and show no box.
    ASSERT_EQ(Run(VELARIX_SORTWICK, {}, rootsEnvironment), 0);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_TRUE(ReadBytes(data + "/applications/quillmark-sortwick.desktop").contains("Exec="));
    EXPECT_TRUE(ReadBytes(config + "/mimeapps.list").contains("=quillmark-sortwick.desktop"));
    EXPECT_EQ(user.Snapshot(), before);
    for (const QString& tool : QStringList {"update-mime-database", "update-desktop-database"}) {
        SCOPED_TRACE(tool.toStdString());
        // Reading a tool's environment file checks the environment that root's copy of that tool
        // received.
        const QStringList received = QString::fromLocal8Bit(ReadBytes(roots + '/' + tool + ".environment")).split('\n');
        // HOME must be root's, and the data search path only the real data folder, without her
        // sticky folder.
        EXPECT_TRUE(received.contains("HOME=" + velarix::test::RootsHome()));
        EXPECT_TRUE(received.contains("XDG_DATA_DIRS=" + data));
        // The address of no bus, in place of hers, and GTK's accessibility bridge off.
        for (const char* fixed :
             {"DBUS_SESSION_BUS_ADDRESS=disabled:", "AT_SPI_BUS_ADDRESS=disabled:", "NO_AT_BRIDGE=1"})
            EXPECT_TRUE(received.contains(fixed)) << fixed;
        // No line may set a dropped variable or mention her folder at all, which also covers PATH
        // and the search paths.
        for (const QString& line : received) {
            for (const char* dropped : {"QT_PLUGIN_PATH=", "GTK_MODULES=", "GIO_EXTRA_MODULES=", "LD_PRELOAD=",
                                        "GCONV_PATH=", "LOCPATH=", "TZ="})
                EXPECT_FALSE(line.startsWith(dropped)) << line.toStdString();
            EXPECT_FALSE(line.contains(hers)) << line.toStdString();
        }
    }
}

TEST_F(SortwickProgramTest, OnlyOneCopyRunsAndAKilledOneBlocksNothing)
{
    // The targets are removed first so that their appearance below shows which copy imported.
    const QString first = WriteProductSetting(folder + "/First.f1s", "ColorFilm");
    const QString second = WriteProductSetting(folder + "/Second.f1s", "ColorFilm");
    const QString settings = GetUserDataFolder() + "/Quillmark/Velarix 3/ColorFilm";
    QFile::remove(settings + "/First.f1s");
    QFile::remove(settings + "/Second.f1s");

    // The first copy shows Qt's own box and waits there.
    QProcessEnvironment unscripted = environment;
    // With no script, the first copy shows a real box and stays alive waiting on it.
    unscripted.remove("QUILLMARK_PROMPT_SCRIPT");
    QProcess waiting;
    waiting.setProcessEnvironment(unscripted);
    waiting.start(VELARIX_SORTWICK, {first});
    ASSERT_TRUE(waiting.waitForStarted(WaitLimitMilliseconds));
    // The file appears before the box, so once it exists the first copy has finished importing and
    // is waiting in its box.
    ASSERT_TRUE(velarix::test::WaitUntil([&] { return QFile::exists(settings + "/First.f1s"); }));

    // The second copy ends on its own, within the limit of the run, while the first still waits.
    EXPECT_EQ(RunSortwick({second}), 0);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_FALSE(QFile::exists(settings + "/Second.f1s"));
    EXPECT_EQ(waiting.state(), QProcess::Running);

    // After the first copy is killed, a new copy imports normally, whatever the killed one left
    // behind.
    waiting.kill();
    ASSERT_TRUE(waiting.waitForFinished(WaitLimitMilliseconds));
    EXPECT_EQ(RunSortwick({second}), 0);
    EXPECT_EQ(LogLines(), QStringList {Box(Imported(settings + "/Second.f1s"))});
}

TEST_F(SortwickProgramTest, NeitherAFifoNorAnOldEmptyLockInTheLocksPlaceStopsTheRouting)
{
    // The lock path is the user runtime folder plus "<InstanceName>-<uid>.lock", so each user has
    // a lock of their own.
    const QString lock =
        UserRuntimeFolder() + QStringLiteral("/%1-%2.lock").arg(SortwickApp::InstanceName).arg(::getuid());
    const QByteArray lockName = QFile::encodeName(lock);
    const QString settings = GetUserDataFolder() + "/Quillmark/Velarix 3/ColorFilm";
    ::unlink(lockName.constData());

    // A FIFO is never opened: the copy routes without the lock instead of waiting for a writer.
    ASSERT_EQ(::mkfifo(lockName.constData(), 0600), 0);
    // The lock's place now holds a FIFO, yet this run must still import the file and log its box.
    const QString besideAFifo = WriteProductSetting(folder + "/Beside A Fifo.f1s", "ColorFilm");
    QFile::remove(settings + "/Beside A Fifo.f1s");
    EXPECT_EQ(RunSortwick({besideAFifo}), 0);
    EXPECT_EQ(LogLines(), QStringList {Box(Imported(settings + "/Beside A Fifo.f1s"))});
    ASSERT_EQ(::unlink(lockName.constData()), 0);

    // An empty lock, as a copy killed between making the file and writing into it leaves, dated
    // long ago: no copy can hold it any more.
    WriteBytes(lock, QByteArray());
    // The lock file is empty and its access and modification times are set far in the past, as a
    // long-dead copy would leave it.
    const utimbuf longAgo {946684800, 946684800};
    ASSERT_EQ(::utime(lockName.constData(), &longAgo), 0);
    const QString afterAnEmptyLock = WriteProductSetting(folder + "/After An Empty Lock.f1s", "ColorFilm");
    QFile::remove(settings + "/After An Empty Lock.f1s");
    EXPECT_EQ(RunSortwick({afterAnEmptyLock}), 0);
    // The log still holds the first run's line, so both lines are expected in order.
    EXPECT_EQ(LogLines(), QStringList({Box(Imported(settings + "/Beside A Fifo.f1s")),
                                       Box(Imported(settings + "/After An Empty Lock.f1s"))}));
}

TEST_F(SortwickProgramTest, JapaneseInterfaceGivesTheJapaneseTextsWithTheSameCaption)
{
    const QString source = WriteProductSetting(folder + "/Japanese.f1s", "ColorFilm");
    const QString target = GetUserDataFolder() + "/Quillmark/Velarix 3/ColorFilm/Japanese.f1s";
    QFile::remove(target);
    QProcessEnvironment japanese = environment;
    // LANGUAGE selects the Japanese texts. The expected Box keeps the same caption, icon and
    // buttons.
    japanese.insert("LANGUAGE", "ja");
    ASSERT_EQ(Run(VELARIX_SORTWICK, {source}, japanese), 0);
    EXPECT_EQ(LogLines(), QStringList {Box(QStringLiteral(u"設定の '%1' へのインポートが完了しました。").arg(target))});
}

TEST_F(SortwickProgramTest, RegistrationThatFailsShowsMessage108)
{
    const QString message108 = Box("There was a problem registering this program to handle files with the "
                                   "extension .F1S.  Please make sure the account installing the program has "
                                   "administrative access to the computer.");
    // A folder below an ordinary file cannot be made, also by root.
    WriteBytes(folder + "/plain-file", "x");
    QProcessEnvironment denied = environment;
    // Making any folder below a plain file fails, so registration under this data folder cannot
    // write.
    denied.insert("QUILLMARK_SYSTEM_DATA_DIR", folder + "/plain-file/share");
    // Even a failed registration exits 0 and reports the failure only as a box.
    ASSERT_EQ(Run(VELARIX_SORTWICK, {"/Register"}, denied), 0);
    EXPECT_EQ(LogLines(), QStringList {message108});

    // The desktop's tools cannot be found.
    QFile::remove(folder + "/prompts.log");
    QProcessEnvironment withoutTools = environment;
    // A PATH holding one missing folder leaves neither database tool findable.
    withoutTools.insert("PATH", folder + "/no-tools");
    ASSERT_EQ(Run(VELARIX_SORTWICK, {}, withoutTools), 0);
    EXPECT_EQ(LogLines(), QStringList {message108});
}

TEST_F(SortwickProgramTest, CarriesVersion1_1_2_0)
{
    const std::optional<FileVersion> version = ReadFileVersion(VELARIX_SORTWICK);
    ASSERT_TRUE(version.has_value());
    // Each half packs two parts as high × 65536 + low, so 1.1 gives 65537 and 2.0 gives 131072.
    EXPECT_EQ(version->mostSignificant, 1u * 65536 + 1);
    EXPECT_EQ(version->leastSignificant, 2u * 65536 + 0);
    QProcess readelf;
    readelf.start("readelf", {"-n", VELARIX_SORTWICK});
    ASSERT_TRUE(readelf.waitForFinished(WaitLimitMilliseconds));
    // The same version must also appear as a JSON field in the binary's ELF notes, as listed by
    // readelf -n.
    EXPECT_TRUE(readelf.readAllStandardOutput().contains("\"version\":\"1.1.2.0\""));
}

} // namespace
