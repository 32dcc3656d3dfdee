#include "system/DesktopTool.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes an executable shell script with the body: a stand-in for a desktop tool.
void WriteToolScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
}

// A missing folder holds no database to update, so the tool is not run; where the folder would be
// made in one that every user may write, the tool is refused as it is for such a folder itself. A
// plain user's own folder is hers whatever its mode, so only root meets such a folder of its own.
TEST(DesktopTool, MissingFolderIsNothingToUpdateWhereItsPlaceIsTrusted)
{
    const QString base = velarix::test::HomeFile("desktop-tool-missing");
    const QString openToAll = base + "/open to all";
    ASSERT_TRUE(QDir().mkpath(openToAll));
    ASSERT_EQ(::chmod(QFile::encodeName(openToAll).constData(), 0777), 0);
    const QString ran = base + "/ran";
    WriteToolScript(base + "/tool", "touch '" + QFile::encodeName(ran) + "'\n");
    const struct
    {
        const char* name;
        QString folder;
        bool result;
        bool needsRoot;
    } cases[] = {
        {"in a trusted folder", base + "/applications", true, false},
        {"in a folder of root's that every user may write", openToAll + "/applications", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        QFile::remove(ran);
        EXPECT_EQ(RunDesktopTool(base + "/tool", c.folder), c.result);
        EXPECT_FALSE(QFileInfo::exists(ran));
    }
}

// The process id that the tool wrote into the folder; 0 until it has.
pid_t ToolProcess(const QString& folder)
{
    QFile file(folder + "/pid");
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// True once the process has ended and its parent has waited for it.
bool IsReaped(pid_t process)
{
    siginfo_t info {};
    return ::waitid(P_PID, process, &info, WEXITED | WNOHANG | WNOWAIT | __WALL) != 0 && errno == ECHILD;
}

// A tool may end while the waiting call runs this thread's events, where the tool's process sees
// its end: it is judged by how it ended all the same. A program that cannot start fails.
TEST(DesktopTool, ToolThatEndsWhileWaitingRunsEventsIsJudgedByItsEnd)
{
    const QString folder = velarix::test::HomeFile("desktop-tool-ends");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct
    {
        const char* name;
        QByteArray end;
        bool result;
    } cases[] = {
        {"exit 0", "exit 0", true},
        {"exit 3", "exit 3", false},
        {"killed", "kill -KILL $$", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + "/pid");
        QFile::remove(folder + "/go");
        // The tool says who it is and goes on only once the file "go" is there.
        WriteToolScript(folder + "/tool", "echo $$ > \"$1/pid.new\" && mv \"$1/pid.new\" \"$1/pid\"\n"
                                          "while [ ! -e \"$1/go\" ]; do sleep 0.01; done\n" +
                                              c.end + "\n");
        int calls = 0;
        bool seenToEnd = false;
        // The first call comes before the tool starts; the second lets it go on and runs events
        // until its process has seen it end.
        const auto waiting = [&] {
            if (++calls != 2)
                return;
            pid_t tool = 0;
            ASSERT_TRUE(velarix::test::WaitUntil([&] { return (tool = ToolProcess(folder)) > 0; }));
            ASSERT_TRUE(QFile(folder + "/go").open(QIODevice::WriteOnly));
            seenToEnd = velarix::test::WaitUntil([tool] { return IsReaped(tool); });
        };
        EXPECT_EQ(RunDesktopTool(folder + "/tool", folder, waiting), c.result);
        EXPECT_TRUE(seenToEnd);
    }
    EXPECT_FALSE(RunDesktopTool(folder + "/no such tool", folder));
}

} // namespace
