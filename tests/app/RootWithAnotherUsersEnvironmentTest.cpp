// The program started by root with another user's environment (sudo -E) keeps its files in
// root's own folders, as under plain sudo, and touches nothing of the user's.
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(RootWithAnotherUsersEnvironment, TheProgramStartsInRootsOwnFolders)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const velarix::test::AnotherUsersEnvironment user(velarix::test::HomeFile("sudo-program"),
                                                      qEnvironmentVariable("XDG_DATA_DIRS"),
                                                      qEnvironmentVariable("XDG_CONFIG_DIRS"));
    const QMap<QString, QString> before = user.Snapshot();
    QProcess program;
    program.setProcessEnvironment(user.ForPrograms());
    program.start(VELARIX_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(velarix::test::WaitLimitMilliseconds));
    // The first copy keeps its hand-over list in the runtime folder below root's own cache.
    const QDir runtime(velarix::test::RootsHome() + "/.cache/Quillmark/runtime");
    EXPECT_TRUE(velarix::test::WaitUntil([&] {
        return !runtime.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty() ||
               program.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(velarix::test::WaitLimitMilliseconds));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(said.contains(" " + velarix::test::RootsHome() + "/.config is used in its place"))
        << said.toStdString();
    EXPECT_EQ(user.Snapshot(), before);
}

} // namespace
