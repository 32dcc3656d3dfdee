#include "core/support/PoolRun.h"
#include "tests/support/PoolThatStartsNothing.h"
#include "tests/support/Waiting.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The pool starts none of the pieces: the owner's thread runs them once they are overdue and the run
// ends with their folded result; a cancelled run drops them, and its end is never reported once a
// new run has started.
TEST(PoolRun, EndsOnceWhetherItsPiecesRunOnTheOwnersThreadOrAreDropped)
{
    velarix::test::PoolThatStartsNothing pool;
    PoolRun run(ReduceRenderResult, QMResult::Done);
    QSignalSpy finished(&run, &PoolRun::Finished);
    std::atomic<int> ran = 0;
    const auto piece = [&ran](QMResult result) -> PoolRun::Piece {
        return [&ran, result] {
            ++ran;
            return result;
        };
    };

    run.Start({piece(QMResult::Done), piece(QMResult::Failed), piece(QMResult::Done)});
    ASSERT_TRUE(velarix::test::WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(ran, 3);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(run.IsCanceled());
    EXPECT_EQ(run.Result(), QMResult::Failed);

    run.Start({piece(QMResult::Done), piece(QMResult::Done)});
    run.Cancel();
    EXPECT_TRUE(run.IsCanceled());
    run.WaitForStarted();
    run.Start({piece(QMResult::OutOfMemory)});
    ASSERT_TRUE(velarix::test::WaitUntil([&] { return finished.count() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(run.IsCanceled());
    EXPECT_EQ(run.Result(), QMResult::OutOfMemory);
    pool.StartKept();
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(pool.Taken(), 6);
}

} // namespace
