/*
 * Tests how a failed assertion is reported. ReportAssertionFailure writes one line to stderr and,
 * while reports are shown, passes the same text to the installed prompt; an answer of AssertionNo
 * switches reports off, unless the caller passes a pointer to receive the answer instead. The
 * fixture records each prompt and whether it ran on the GUI thread. SetUp and TearDown put reports
 * back on and remove the prompt, so no test leaks its state into the next. Reports from worker
 * threads are asked on the GUI thread, so those tests keep the GUI thread running events until the
 * worker returns. A forked, traced child checks debugger detection.
 */
#include "core/support/AssertionReport.h"
#include "tests/support/Waiting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Expected text for Report()'s file, line and function; stderr should receive exactly this plus a
// newline.
const QString ReportText = QStringLiteral("Assertion failed on line 42 in file src/Tile.cpp (function Run).");

class AssertionReportTest : public testing::Test
{
protected:
    struct Prompted
    {
        QString message;
        bool onGuiThread = false;
    };

    void SetUp() override { SetAssertionsShown(true); }

    void TearDown() override
    {
        SetAssertionPrompt(nullptr);
        SetAssertionsShown(true);
    }

    // Installs a prompt that records what it was asked and gives the answer.
    void AnswerWith(int answer)
    {
        SetAssertionPrompt([this, answer](const QString& message, bool debuggerAttached) {
            // The prompt's second argument must agree with the process's own debugger check.
            EXPECT_EQ(debuggerAttached, IsDebuggerAttached());
            prompts.push_back({message, QThread::currentThread() == qApp->thread()});
            return answer;
        });
    }

    // With a non-null answer the call stores the prompt's reply there and leaves reports on; with
    // null, a reply of AssertionNo turns them off.
    static void Report(int* answer = nullptr) { ReportAssertionFailure("src/Tile.cpp", 42, "Run", answer); }

    // Runs the GUI thread's events until done is set or the wait limit has passed.
    static void ProcessEventsUntil(const std::atomic<bool>& done)
    {
        velarix::test::WaitUntil([&done] { return done.load(); });
    }

    // Reports from a worker thread while the GUI thread runs its events; returns once it is done.
    void ReportFromWorker()
    {
        std::thread worker([&] {
            Report();
            workerReturned = true;
        });
        // The worker's prompt is delivered to the GUI thread, so this thread must keep running
        // events or the worker would block forever; the worker is joined only after its flag is
        // set.
        ProcessEventsUntil(workerReturned);
        worker.join();
    }

    std::vector<Prompted> prompts;
    // Atomic because the worker sets it while the GUI thread polls it.
    std::atomic<bool> workerReturned {false};
};

TEST_F(AssertionReportTest, GuiThreadReportWritesTheLineAndAsks)
{
    AnswerWith(AssertionYes);
    testing::internal::CaptureStderr();
    Report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), (ReportText + "\n").toStdString());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].message, ReportText);
    EXPECT_TRUE(AssertionsShown());
}

TEST_F(AssertionReportTest, AfterNoOnlyTheDebugOutputRemains)
{
    AnswerWith(AssertionNo);
    Report();
    EXPECT_FALSE(AssertionsShown());
    testing::internal::CaptureStderr();
    Report();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), (ReportText + "\n").toStdString());
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(AssertionReportTest, GivenAnswerIsStoredAndNotActedUpon)
{
    AnswerWith(AssertionNo);
    int answer = 0;
    Report(&answer);
    EXPECT_EQ(answer, AssertionNo);
    EXPECT_TRUE(AssertionsShown());
}

TEST_F(AssertionReportTest, WithoutAPromptTheAnswerIsYes)
{
    int answer = 0;
    testing::internal::CaptureStderr();
    Report(&answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), (ReportText + "\n").toStdString());
    EXPECT_EQ(answer, AssertionYes);
    Report();
    EXPECT_TRUE(AssertionsShown());
}

TEST_F(AssertionReportTest, WorkerReportIsAskedOnTheGuiThreadWhileTheWorkerWaits)
{
    SetAssertionPrompt([&](const QString& message, bool) {
        prompts.push_back({message, QThread::currentThread() == qApp->thread()});
        // If this fires, the worker went on before the prompt on the GUI thread had answered.
        EXPECT_FALSE(workerReturned) << "the worker went on before the answer";
        return int(AssertionNo);
    });
    testing::internal::CaptureStderr();
    ReportFromWorker();
    // The line is written once, by the GUI thread.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), (ReportText + "\n").toStdString());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].message, ReportText);
    EXPECT_TRUE(prompts[0].onGuiThread);
    // The worker acts on the answer.
    EXPECT_FALSE(AssertionsShown());
}

TEST_F(AssertionReportTest, WorkerReportsAreAskedOneAtATime)
{
    // Each prompt runs events, as a modal box does; a second report must not arrive meanwhile.
    std::atomic<int> open {0};
    int mostOpen = 0;
    SetAssertionPrompt([&](const QString& message, bool) {
        prompts.push_back({message, true});
        // open counts prompts in progress; mostOpen keeps its peak, so a second prompt arriving
        // during this one would record 2.
        mostOpen = std::max(mostOpen, ++open);
        const QDeadlineTimer deadline(300);
        // Holds the prompt open for up to 300 ms while running events, giving a second report
        // every chance to be delivered inside it.
        while (open < 2 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        --open;
        return int(AssertionYes);
    });
    std::atomic<int> finished {0};
    std::atomic<bool> allFinished {false};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        workers.emplace_back([&] {
            Report();
            if (++finished == 2)
                allFinished = true;
        });
    }
    ProcessEventsUntil(allFinished);
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(prompts.size(), 2u);
    // A peak of 1 shows the two reports were asked strictly one after the other.
    EXPECT_EQ(mostOpen, 1);
}

TEST_F(AssertionReportTest, WorkerReportAfterNoIsNotForwarded)
{
    AnswerWith(AssertionYes);
    // With reports already off, a worker's report writes no line and never reaches the prompt.
    SetAssertionsShown(false);
    testing::internal::CaptureStderr();
    ReportFromWorker();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(prompts.empty());
}

TEST(DebuggerDetectionTest, SeesATracer)
{
    // The test runner itself is expected to run without a tracer.
    EXPECT_FALSE(IsDebuggerAttached());
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The parent becomes this process's tracer.
        const bool traced = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0;
        // The result travels back as the exit code, since expectations in the forked child would
        // not reach the parent; _exit skips the parent's exit handlers and buffered output copied
        // into the child.
        _exit(traced && IsDebuggerAttached() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Fails when the child ended by a signal rather than a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
