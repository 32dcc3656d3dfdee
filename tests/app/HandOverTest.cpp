#include "app/HandOver.h"
#include "app/ApplicationMain.h"
#include "app/HandOverSegment.h"
#include "app/StandaloneHostAdapter.h"
#include "app/UserLockFile.h"
#include "app/Velarix3MainWindow.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The test process plays one copy of the program with its own window; the program itself,
// started as a separate process, plays the others. All share this process's runtime folder.
namespace {

QString WorkFolder()
{
    const QString folder = velarix::test::HomeFile("work");
    QDir().mkpath(folder);
    return folder;
}

std::unique_ptr<QProcess> StartProgram(const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(VELARIX_PROGRAM);
    process->setArguments(arguments);
    process->setWorkingDirectory(WorkFolder());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    EXPECT_TRUE(process->waitForStarted(velarix::test::WaitLimitMilliseconds));
    return process;
}

// Runs a later copy to its end; its exit code.
int RunProgram(const QStringList& arguments)
{
    auto process = StartProgram(arguments);
    EXPECT_TRUE(process->waitForFinished(velarix::test::WaitLimitMilliseconds));
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1000;
}

bool SegmentExists()
{
    UserLockFile access(HandOverSegmentLockKey);
    return access.Acquire() && HandOverSegment(HandOverKey).Exists();
}

class HandOverTest : public ::testing::Test
{
protected:
    HandOverTest()
        : window(&adapter)
    {
        RemoveSegmentLeftByKilledCopy();
        ConnectMainWindow(adapter, window);
        ConnectHandOver(handOver, window);
    }

    // A copy killed by an earlier test in this process leaves its segment behind, which a later
    // wait for a new copy's segment would find.
    static void RemoveSegmentLeftByKilledCopy()
    {
        UserLockFile access(HandOverSegmentLockKey);
        ASSERT_TRUE(access.Acquire());
        HandOverSegment(HandOverKey).Remove();
    }

    // This copy's hand-over with the files listed so far, as main starts it.
    bool StartHandOver() { return handOver.HandOverToRunningInstance(window.GetFileNames()); }

    bool WaitForList(int size)
    {
        return velarix::test::WaitUntil([&] { return window.GetFileNames().size() == size; });
    }

    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    Velarix3MainWindow window;
    HandOver handOver;
};

TEST_F(HandOverTest, LaterCopiesHandTheirFilesToTheCollectingCopyAndEnd)
{
    window.fileAdded("/photos/own.txt");
    ASSERT_FALSE(StartHandOver());
    ASSERT_TRUE(handOver.IsCollecting());

    EXPECT_EQ(RunProgram({"DSC_0002.JPG", "/photos/b.tif"}), 0);
    ASSERT_TRUE(WaitForList(3));
    EXPECT_EQ(RunProgram({}), 0);
    EXPECT_EQ(RunProgram({"c.tif"}), 0);
    ASSERT_TRUE(WaitForList(4));
    const QString work = WorkFolder();
    EXPECT_EQ(window.GetFileNames(),
              (QStringList {"/photos/own.txt", work + "/DSC_0002.JPG", "/photos/b.tif", work + "/c.tif"}));
}

TEST_F(HandOverTest, ListThatWouldOverflowTheSegmentIsDropped)
{
    ASSERT_FALSE(StartHandOver());
    // Eight names of 70,000 characters: over 1,120,000 bytes of UTF-16.
    QStringList huge;
    for (int i = 0; i < 8; ++i)
        huge << "/" + QString(70000, QChar('a' + i));
    EXPECT_EQ(RunProgram(huge), 0);
    EXPECT_EQ(RunProgram({"/photos/after.tif"}), 0);
    ASSERT_TRUE(WaitForList(1));
    // Ending the collection takes whatever still waits in the segment.
    handOver.End();
    EXPECT_EQ(window.GetFileNames(), QStringList {"/photos/after.tif"});
}

TEST_F(HandOverTest, CollectingEndsWhenARunStarts)
{
    window.fileAdded(velarix::test::HomeFile("unreadable.txt"));
    ASSERT_FALSE(StartHandOver());
    window.ColorFilmButton()->click();
    ASSERT_FALSE(handOver.HasSegment());

    // A copy started now finds nobody collecting: it collects for itself, shows its own window and
    // keeps running.
    auto copy = StartProgram({"/photos/late.tif"});
    ASSERT_TRUE(velarix::test::WaitUntil(SegmentExists));
    EXPECT_EQ(copy->state(), QProcess::Running);
    copy->kill();
    copy->waitForFinished(velarix::test::WaitLimitMilliseconds);
    EXPECT_EQ(window.GetFileNames().size(), 1);
}

// Copies look for the segment all the while first copies make it and remove it again: every first
// copy still makes its segment and collects, and no side waits for good.
TEST_F(HandOverTest, CopiesPollingForTheSegmentDoNotKeepTheFirstFromCollecting)
{
    std::atomic<bool> polling {true};
    std::thread laterCopy([&polling] {
        while (polling)
            SegmentExists();
    });
    constexpr int Starts = 200;
    int collecting = 0;
    for (int i = 0; i < Starts; ++i) {
        HandOver first;
        EXPECT_FALSE(first.HandOverToRunningInstance({}));
        collecting += first.IsCollecting() ? 1 : 0;
        first.End();
    }
    polling = false;
    laterCopy.join();
    EXPECT_EQ(collecting, Starts);
}

TEST_F(HandOverTest, CopyThatCrashedLeavesNoCollectorBehind)
{
    auto first = StartProgram({});
    ASSERT_TRUE(velarix::test::WaitUntil(SegmentExists));
    first->kill();
    first->waitForFinished(velarix::test::WaitLimitMilliseconds);
    EXPECT_TRUE(SegmentExists());

    window.fileAdded("/photos/mine.txt");
    EXPECT_FALSE(StartHandOver());
    EXPECT_TRUE(handOver.IsCollecting());
    EXPECT_EQ(RunProgram({"/photos/next.tif"}), 0);
    ASSERT_TRUE(WaitForList(2));
    EXPECT_EQ(window.GetFileNames(), (QStringList {"/photos/mine.txt", "/photos/next.tif"}));
}

} // namespace
