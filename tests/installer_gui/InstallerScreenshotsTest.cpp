// The screenshot script run as root with the mark of a start through sudo (SUDO_UID, which a
// "sudo -i" shell keeps too): the installer it starts takes the temporary folders it names and
// places nothing in the system's own folders. The script runs in a private mount namespace in which
// /opt, /usr/local/share and /etc/xdg are folders of the test's and everything else is read-only
// but /tmp, where its virtual display keeps its socket and lock, and a working folder of the test's,
// which holds the script's temporary folder and the screenshots.
#include "tests/support/PrivateMounts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The bound of the script's whole run, many times its run on a quiet machine; timeout(1) then ends
// the script's process group: the script, its virtual display and the installer.
constexpr int ScriptLimitSeconds = 10 * velarix::test::WaitLimitMilliseconds / 1000;

TEST(InstallerScreenshots, TakenThroughSudoPlaceNothingInTheSystemsFolders)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to mount the system's folders privately";
    if (!velarix::test::CanMakePrivateMounts())
        GTEST_SKIP() << "no private mount namespace can be made here";
    const QString system = velarix::test::HomeFile("screenshots-system");
    const QString work = system + "/work";
    for (const char* name : {"opt", "share", "xdg", "work"})
        ASSERT_TRUE(QDir().mkpath(system + '/' + name));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SUDO_UID", "1000");
    environment.insert("TMPDIR", work);
    // This build's installer and runner, wherever the build lies.
    environment.insert("VELARIX_INSTALLER", VELARIX_INSTALLER);
    environment.insert("VELARIX_WITHOUT_ELEVATION_MARKS", VELARIX_WITHOUT_ELEVATION_MARKS);
    // The script starts its own display, on which the installer shows its window.
    environment.remove("DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    velarix::test::AnswerRootsHomeInPrograms(environment);
    QProcess script;
    script.setProcessEnvironment(environment);
    script.setProcessChannelMode(QProcess::MergedChannels);
    const QString run = QString(" && exec timeout -k 10 %1 \"$0\" \"$1\"").arg(ScriptLimitSeconds);
    script.start("unshare", {"-m", "--propagation", "private", "sh", "-c",
                             velarix::test::SystemFoldersMountCommands(system, {"/tmp", work}) + run,
                             VELARIX_INSTALLER_SCREENSHOTS, work + "/shots"});
    ASSERT_TRUE(script.waitForFinished((ScriptLimitSeconds + 60) * 1000));
    const std::string output = script.readAll().toStdString();
    EXPECT_EQ(script.exitCode(), 0) << output;
    for (const char* shot :
         {"licence", "bill-of-materials", "progress", "registration", "question", "failure", "not-allowed"})
        EXPECT_TRUE(QFileInfo::exists(work + "/shots/" + shot + ".png")) << shot;
    for (const char* name : {"opt", "share", "xdg"}) {
        const QDir folder(system + '/' + name);
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' '), "")
            << name;
    }
}

} // namespace
