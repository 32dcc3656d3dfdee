// The system's own folders (/opt, /usr/local/share, /etc/xdg) as the system made them. Where the
// system's group may write them (Debian's root:staff 2775 /usr/local), root installs there, finds
// the factory settings there and uninstalls all of it, and every user may read what it placed,
// whatever the umask; where every user may write one, the installer, the type registration and the
// uninstaller place nothing, name it in a box and end with an error. Each case runs this test
// program again in a private mount namespace in which the system's folders are folders of the
// test's and everything else is read-only, so that nothing can reach the machine's own.
#include "installer/InstallProcedure.h"
#include "system/EnvironmentFolders.h"
#include "system/Folders.h"

#include "tests/installer/procedure/InstallRootsTest.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using velarix::test::ScopedVariable;

// Set in the test program run inside the private mount namespace.
constexpr char InPrivateMounts[] = "VELARIX_IN_PRIVATE_MOUNTS";

constexpr gid_t Staff = 50;

// What an install places at the file-system root when it forms its paths from an empty folder.
const char* const StrayNames[] = {"Quillmark", "applications", "icons", "mime", "mimeapps.list"};

// The system's folders of one case: the program and data folders with the given mode and the
// group staff, the configuration folder root's 0755 (0777 where every user may write the others),
// and a working folder for the test program.
struct PrivateSystem
{
    PrivateSystem(const QString& folder, mode_t mode)
        : folder(folder)
    {
        for (const char* name : {"opt", "share", "xdg", "work"}) {
            EXPECT_TRUE(QDir().mkpath(folder + '/' + name));
        }
        for (const char* name : {"opt", "share"}) {
            const QByteArray path = QFile::encodeName(folder + '/' + name);
            EXPECT_EQ(::chown(path.constData(), 0, Staff), 0);
            EXPECT_EQ(::chmod(path.constData(), mode), 0);
        }
        EXPECT_EQ(::chmod(QFile::encodeName(folder + "/xdg").constData(), mode == 0777 ? 0777 : 0755), 0);
    }

    // The shell commands that mount the folders in place of the system's and make the rest but the
    // working folder read-only.
    QString MountCommands() const { return velarix::test::SystemFoldersMountCommands(folder, {folder + "/work"}); }

    QString folder;
};

// Both cases, each in its own namespace: the test below of the same name runs there, with the umask
// 077 of an administrator who keeps her files to herself.
TEST(TheSystemsOwnFolders, AreUsedAsTheSystemMadeThemAndNeverWhereEveryUserMayWrite)
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet(InPrivateMounts))
        GTEST_SKIP() << "needs root, to mount the system's folders privately";
    if (!velarix::test::CanMakePrivateMounts())
        GTEST_SKIP() << "no private mount namespace can be made here";
    const struct
    {
        const char* name;
        mode_t mode;
    } cases[] = {{"GroupWritable", 02775}, {"WorldWritable", 0777}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PrivateSystem system(velarix::test::HomeFile("system-" + QUuid::createUuid().toString(QUuid::Id128)),
                                   c.mode);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(InPrivateMounts, "1");
        environment.insert("TMPDIR", system.folder + "/work");
        QProcess inner;
        inner.setProcessEnvironment(environment);
        inner.setProcessChannelMode(QProcess::MergedChannels);
        inner.start("unshare",
                    {"-m", "--propagation", "private", "sh", "-c",
                     system.MountCommands() + " && umask 077 && exec \"$0\" --gtest_filter=InPrivateMounts." + c.name,
                     QCoreApplication::applicationFilePath()});
        ASSERT_TRUE(inner.waitForFinished(5 * velarix::test::WaitLimitMilliseconds));
        const QString output = QString::fromLocal8Bit(inner.readAll());
        EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QString("[       OK ] InPrivateMounts.") + c.name)) << output.toStdString();
        for (const char* name : StrayNames)
            EXPECT_FALSE(QFileInfo(QString("/") + name).exists()) << name;
    }
}

// Inside the namespace: root in its own environment, the project's seams gone, so the system's
// own folders apply.
class InPrivateMounts : public InstallRootsTest
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(::InPrivateMounts))
            GTEST_SKIP() << "runs in the private mount namespace of TheSystemsOwnFolders";
        InstallRootsTest::SetUp();
        for (const char* seam : {"QUILLMARK_OPT_DIR", "QUILLMARK_SYSTEM_DATA_DIR", "QUILLMARK_SYSTEM_CONFIG_DIR"})
            variables.push_back(std::make_unique<ScopedVariable>(seam, QString()));
    }

    // Runs the program with the arguments, answering every box with Ok; its exit code.
    int RunProgram(const QString& program, const QString& arguments = {})
    {
        return RunCommand('"' + program + "\" " + arguments, {"Ok"});
    }

    static void ExpectNothingAtTheRoot()
    {
        for (const char* name : StrayNames)
            EXPECT_FALSE(QFileInfo(QString("/") + name).exists()) << name;
    }

    std::vector<std::unique_ptr<ScopedVariable>> variables;
};

// Every entry below the folder.
QStringList EntriesBelow(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

// The programs that the install places.
const char* const Programs[] = {"/opt/Quillmark/Velarix 3/quillmark-velarix3",
                                "/opt/Quillmark/Velarix 3/quillmark-velarix3-uninstaller",
                                "/opt/Quillmark/Sortwick/sortwick"};

// The permission bits that the system's package tools give what they place, so that every user may
// read it: folders and programs 0755, the manual read-only, every other file 0644.
mode_t SystemsModeOf(const QString& entry, const struct stat& status)
{
    if (S_ISDIR(status.st_mode) || std::find(std::begin(Programs), std::end(Programs), entry) != std::end(Programs))
        return 0755;
    return entry.endsWith("/Velarix 3 Manual.pdf") ? 0444 : 0644;
}

// Every entry below the system's folders whose permission bits are not those, with its mode.
QStringList EntriesOfOtherModes()
{
    QStringList others;
    for (const char* folder : {"/opt", "/usr/local/share", "/etc/xdg"}) {
        for (const QString& entry : EntriesBelow(folder)) {
            struct stat status
            {
            };
            const mode_t mode = ::lstat(QFile::encodeName(entry).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
            if (mode != SystemsModeOf(entry, status))
                others << QString("%1 %2").arg(entry).arg(mode, 4, 8, QChar('0'));
        }
    }
    return others;
}

TEST_F(InPrivateMounts, GroupWritable)
{
    InstallSession session;
    RecordingSink sink(session);
    RunInstall(session, &sink);
    EXPECT_EQ(sink.errors, QStringList());
    const QString dataFolder = "/usr/local/share/Quillmark/Velarix 3";
    for (const QString& placed :
         {QString("/opt/Quillmark/Velarix 3/quillmark-velarix3"), QString("/opt/Quillmark/Sortwick/sortwick"),
          dataFolder + '/' + FactorySettings().first(),
          QString("/usr/local/share/applications/quillmark-velarix3.desktop"),
          QString("/etc/xdg/Quillmark/Quillmark Velarix 3.manifest")})
        EXPECT_TRUE(QFileInfo::exists(placed)) << placed.toStdString();
    ExpectNothingAtTheRoot();
    // Whatever the umask, every user may start and read what the install and the type's
    // registration (with the desktop tools' databases) placed.
    const QStringList otherModes = EntriesOfOtherModes();
    EXPECT_TRUE(otherModes.isEmpty()) << otherModes.join('\n').toStdString();

    // Root finds the factory settings where a desktop's list names the system's data folder.
    {
        const ScopedVariable dataFolders("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        EXPECT_EQ(GetCommonDataFolder(), "/usr/local/share");
    }

    EXPECT_EQ(RunCommand("\"/opt/Quillmark/Velarix 3/quillmark-velarix3-uninstaller\" \"Velarix 3\"", {"Yes"}), 0);
    EXPECT_EQ(prompts.value(1), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete")
        << prompts.join('\n').toStdString();
    // Only the read-only manual stays, as the uninstall leaves it, with the type's registration.
    EXPECT_EQ(EntriesBelow("/opt"), QStringList());
    QStringList left = EntriesBelow("/usr/local/share/Quillmark");
    left.sort();
    EXPECT_EQ(left, QStringList({dataFolder, dataFolder + "/Velarix 3 Manual.pdf"}));
    EXPECT_FALSE(QFileInfo::exists("/usr/local/share/applications/quillmark-velarix3.desktop"));
    EXPECT_FALSE(QFileInfo::exists("/etc/xdg/Quillmark/Quillmark Velarix 3.manifest"));
    ExpectNothingAtTheRoot();
}

TEST_F(InPrivateMounts, WorldWritable)
{
    const QString box = "box\t%1\tCritical\tOk\tNoButton\tNothing was changed: /opt may be written by every user. "
                        "Only root and the system's group may write the system's folders; once that holds again, "
                        "try again.";
    const struct
    {
        const char* program;
        QString arguments;
        QString caption;
        int exitCode;
    } programs[] = {
        {VELARIX_INSTALLER, {}, "Quillmark Velarix 3", 1},
        {VELARIX_SORTWICK, {}, "Sortwick", 1},
        {VELARIX_UNINSTALLER, "\"Velarix 3\"", "Uninstall", 220},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        EXPECT_EQ(RunProgram(p.program, p.arguments), p.exitCode);
        EXPECT_EQ(prompts, QStringList {box.arg(p.caption)});
        for (const char* folder : {"/opt", "/usr/local/share", "/etc/xdg"})
            EXPECT_EQ(EntriesBelow(folder), QStringList()) << folder;
        ExpectNothingAtTheRoot();
    }
    // Root judges the list's defaults as it judges given entries: the data folder that every user
    // may write is not read, neither by root's look-ups nor by Qt's or a program's that root starts,
    // since the start-up sets the list it judged.
    // Where not even a default is left, as for the configuration folder that every user may write,
    // the list names no folder that a user could make: unset, Qt would read the defaults unjudged.
    // The start-up says which folder it skipped and why.
    const ScopedVariable dataFolders("XDG_DATA_DIRS", QString());
    const ScopedVariable configFolders("XDG_CONFIG_DIRS", QString());
    EXPECT_EQ(GetCommonDataFolder().toStdString(), "/usr/share");
    const struct
    {
        const char* variable;
        const char* value;
        const char* said;
    } lists[] = {
        {"XDG_DATA_DIRS", "/usr/share\n",
         "XDG_DATA_DIRS=/usr/local/share is not used (/usr/local/share may be written"},
        {"XDG_CONFIG_DIRS", "/dev/null\n", "XDG_CONFIG_DIRS=/etc/xdg is not used (/etc/xdg may be written"},
    };
    for (const auto& list : lists) {
        QProcess probe;
        probe.start(VELARIX_SYSTEM_PROBE, {"variable", list.variable});
        ASSERT_TRUE(probe.waitForFinished(velarix::test::WaitLimitMilliseconds));
        EXPECT_EQ(probe.readAllStandardOutput().toStdString(), list.value);
        const QString said = QString::fromLocal8Bit(probe.readAllStandardError());
        EXPECT_TRUE(said.contains(list.said)) << said.toStdString();
    }
}

} // namespace
