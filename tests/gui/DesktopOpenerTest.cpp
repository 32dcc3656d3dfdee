// As root after an elevated start, the desktop's opener runs as the user who elevated, with her
// ids, her groups and her session's environment and nothing of root's, and outlives the program
// that started it; a root login, and a mark that names root under any name, open as root; a mark
// whose user the password database does not hold opens nothing.
#include "gui/DesktopOpener.h"
#include "gui/UserPrompts.h"
#include "system/OpenAsUserWhoElevated.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/StandInOpener.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace {

using velarix::test::OpenerRecord;
using velarix::test::StandInOpener;

constexpr char Address[] = "http://www.quillmark.example/support";

// Her runtime folder and bus, made in the namespace's own /run.
const QString HerFolder = "mkdir -m 0700 /run/user/4242 && chown 4242:4242 /run/user/4242";

// A socket at the path with the owner, as a bus leaves it.
QString Socket(const QString& path, int owner)
{
    return QString("python3 -c 'import os, socket; s = socket.socket(socket.AF_UNIX); s.bind(\"%1\"); "
                   "os.chown(\"%1\", %2, %2)'")
        .arg(path)
        .arg(owner);
}

const QString HerBus = Socket("/run/user/4242/bus", 4242);

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs the probe on the address as root in a private mount namespace whose password and group
// databases hold root, its other name toor and the reader (user 4242, in her group 4242 and in
// viewers 4343, her home the stand-in's record folder), and whose /run is empty but for what
// runtime makes; with the variables set, and the stand-in first on PATH. The marks of root are
// shown on an X display of their own, where Qt's opener runs. True when the probe says it opened
// the address; its stderr in said.
class ProbeRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0 || !velarix::test::CanMakePrivateMounts())
            GTEST_SKIP() << "needs root and private mount namespaces";
        opener.emplace("opener-as-user", 4242);
        WriteFile(velarix::test::HomeFile("opener-passwd"),
                  "root:x:0:0:root:" + QFile::encodeName(velarix::test::RootsHome()) +
                      ":/bin/sh\ntoor:x:0:0:root:/:/bin/sh\nreader:x:4242:4242:reader:" +
                      QFile::encodeName(opener->RecordFolder()) + ":/bin/sh\n");
        WriteFile(velarix::test::HomeFile("opener-group"), "root:x:0:\nreader:x:4242:\nviewers:x:4343:reader\n");
        // The right to reach the display, a cookie only root may read.
        WriteFile(Cookie(), "cookie");
        ASSERT_EQ(::chmod(QFile::encodeName(Cookie()).constData(), 0600), 0);
    }

    static QString Cookie() { return velarix::test::HomeFile("opener-xauthority"); }

    bool RunProbe(const QMap<QString, QString>& variables, const QString& runtime, bool onDisplay, QString& said)
    {
        opener->Reset();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const std::pair<const char*, QString> session[] = {
            {"PATH", opener->Folder() + ":/usr/bin"},
            {"DISPLAY", ":77"},
            {"XAUTHORITY", Cookie()},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            {"LANG", "C.UTF-8"},
            {"LC_TIME", "C.UTF-8"},
            {"TERM", "xterm"},
            {"COLORTERM", "truecolor"},
            {"TZ", "UTC"},
            {"XDG_DATA_DIRS", "/usr/share"},
            {"XDG_CONFIG_DIRS", "/etc/xdg"},
            {"QT_QPA_PLATFORM", onDisplay ? "xcb" : "offscreen"},
        };
        for (const auto& [name, value] : session)
            environment.insert(name, value);
        for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable)
            environment.insert(variable.key(), variable.value());
        const QString commands =
            QString("mount --bind '%1' /etc/passwd && mount --bind '%2' /etc/group && "
                    "mount -t tmpfs -o mode=0755 run /run && mkdir -m 0755 /run/user && %3 && exec %4 '%5' '%6'")
                .arg(velarix::test::HomeFile("opener-passwd"), velarix::test::HomeFile("opener-group"), runtime,
                     onDisplay ? "xvfb-run -a -s '-screen 0 640x480x24'" : "", VELARIX_OPENER_PROBE, Address);
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start("unshare", {"-m", "--propagation", "private", "sh", "-c", commands});
        const bool ended = probe.waitForFinished(velarix::test::WaitLimitMilliseconds);
        said = QString::fromLocal8Bit(probe.readAllStandardError());
        EXPECT_TRUE(ended) << "the probe waits for the opener";
        return ended && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }

    std::optional<StandInOpener> opener;
};

// Her session's environment as the opener gets it, with her runtime folder and bus.
QStringList HerEnvironment(const StandInOpener& opener)
{
    return {"DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/4242/bus",
            "DISPLAY=:77",
            "HOME=" + opener.RecordFolder(),
            "LANG=C.UTF-8",
            "LC_TIME=C.UTF-8",
            "LOGNAME=reader",
            "PATH=" + opener.Folder() + ":/usr/bin",
            "TERM=xterm",
            "USER=reader",
            "XAUTHORITY=" + velarix::test::HomeFile("opener-xauthority"),
            "XDG_CONFIG_DIRS=/etc/xdg",
            "XDG_CURRENT_DESKTOP=GNOME",
            "XDG_DATA_DIRS=/usr/share",
            "XDG_RUNTIME_DIR=/run/user/4242"};
}

TEST_F(ProbeRun, EachMarkOpensAsTheUserItNamesAndAMarkOfRootOrNoneAsRoot)
{
    const struct
    {
        const char* name;
        QMap<QString, QString> variables;
        // The user id the opener runs as; none when nothing may be opened.
        std::optional<QString> userId;
    } cases[] = {
        {"sudo", {{"SUDO_UID", "4242"}}, "4242"},
        {"pkexec", {{"PKEXEC_UID", "4242"}}, "4242"},
        {"doas", {{"DOAS_USER", "reader"}}, "4242"},
        {"su", {{"USER", "reader"}, {"LOGNAME", "reader"}}, "4242"},
        {"a root login", {}, "0"},
        {"sudo by root", {{"SUDO_UID", "0"}}, "0"},
        {"su from root's other name", {{"USER", "toor"}, {"LOGNAME", "toor"}}, "0"},
        {"sudo by a user the database does not hold", {{"SUDO_UID", "4711"}}, std::nullopt},
        {"doas by a user the database does not hold", {{"DOAS_USER", "ghost"}}, std::nullopt},
        {"sudo with no user id", {{"SUDO_UID", "4242x"}}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QString said;
        const bool asRoot = row.userId == "0";

        const bool opened = RunProbe(row.variables, HerFolder + " && " + HerBus, asRoot, said);

        EXPECT_EQ(opened, row.userId.has_value()) << said.toStdString();
        // The probe has ended: whatever it started runs on.
        opener->Release();
        if (!row.userId) {
            EXPECT_FALSE(opener->Recorded());
            EXPECT_TRUE(said.contains(row.variables.firstKey() + '=' + row.variables.first())) << said.toStdString();
            continue;
        }
        const std::optional<OpenerRecord> record = opener->WaitForRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->userId.toStdString(), row.userId->toStdString());
        EXPECT_EQ(record->address.toStdString(), Address);
        if (asRoot) {
            EXPECT_TRUE(record->groups.split(' ').contains("0")) << record->groups.toStdString();
            continue;
        }
        EXPECT_EQ(record->groups.toStdString(), "4242 4343");
        EXPECT_EQ(record->folder.toStdString(), opener->RecordFolder().toStdString());
        EXPECT_EQ(record->environment.join('\n').toStdString(), HerEnvironment(*opener).join('\n').toStdString());
    }
}

TEST_F(ProbeRun, HerRuntimeFolderAndBusOnlyWhereTheyAreHers)
{
    const QString herBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/4242/bus";
    const QString herFolder = "XDG_RUNTIME_DIR=/run/user/4242";
    const struct
    {
        const char* name;
        QString runtime;
        QStringList expected;
    } cases[] = {
        {"hers, with her bus", HerFolder + " && " + HerBus, {herBus, herFolder}},
        {"hers, without a bus", HerFolder, {herFolder}},
        {"hers, the bus a file of hers",
         HerFolder + " && touch /run/user/4242/bus && chown 4242:4242 /run/user/4242/bus",
         {herFolder}},
        {"hers, the bus a socket of root's", HerFolder + " && " + Socket("/run/user/4242/bus", 0), {herFolder}},
        {"hers, the bus a link to a socket of hers",
         HerFolder + " && " + Socket("/run/user/4242/real", 4242) +
             " && ln -s real /run/user/4242/bus && chown -h 4242:4242 /run/user/4242/bus",
         {herFolder}},
        {"hers, but others may write it", HerFolder + " && chmod 0777 /run/user/4242 && " + HerBus, {}},
        {"root's", "mkdir -m 0700 /run/user/4242 && " + HerBus, {}},
        {"a link to a folder of hers",
         "mkdir -m 0700 /run/her && chown 4242:4242 /run/her && " + Socket("/run/her/bus", 4242) +
             " && ln -s /run/her /run/user/4242",
         {}},
        {"none", "true", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QString said;

        EXPECT_TRUE(RunProbe({{"SUDO_UID", "4242"}}, row.runtime, false, said)) << said.toStdString();

        opener->Release();
        const std::optional<OpenerRecord> record = opener->WaitForRecord();
        ASSERT_TRUE(record);
        QStringList runtime;
        for (const QString& entry : record->environment) {
            if (entry.startsWith("XDG_RUNTIME_DIR=") || entry.startsWith("DBUS_SESSION_BUS_ADDRESS="))
                runtime << entry;
        }
        EXPECT_EQ(runtime.join(' ').toStdString(), row.expected.join(' ').toStdString());
    }
}

// The installer's links open through the programs' prompts, as the user who elevated too.
TEST(DesktopOpener, ThePromptsOpenWebAddressesAsTheUserWhoElevated)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo";
    const StandInOpener opener("prompts-opener", 65534);
    const velarix::test::ScopedVariable path("PATH", opener.Folder() + ":/usr/bin:/bin");
    const velarix::test::ScopedVariable mark("SUDO_UID", "65534");
    DesktopOpener::SetUserOpener(OpenAsUserWhoElevated);
    UserPrompts prompts;

    const bool opened = prompts.OpenWebAddress(QUrl(Address));

    DesktopOpener::SetUserOpener(nullptr);
    EXPECT_TRUE(opened);
    opener.Release();
    const std::optional<OpenerRecord> record = opener.WaitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->userId.toStdString(), "65534");
    EXPECT_EQ(record->address.toStdString(), Address);
}

} // namespace
