#include "core/support/PoolRun.h"
#include "tests/support/PoolThatStartsNothing.h"
#include "tests/support/Waiting.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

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

// A piece of a cancelled run still runs when the next run starts. The new run waits for it and
// counts only its own pieces: it ends once, after all of them, with their result; the end of the
// cancelled run is never reported, neither before nor after.
TEST(PoolRun, ARunStartedWhileACancelledPieceStillRunsEndsOnceWithItsOwnResult)
{
    const std::chrono::milliseconds limit(velarix::test::WaitLimitMilliseconds);
    for (const int newPieces : {1, 3}) {
        SCOPED_TRACE(newPieces);
        PoolRun run(ReduceRenderResult, QMResult::Done);
        std::atomic<int> ran = 0;
        int ranAtEnd = -1;
        QObject::connect(&run, &PoolRun::Finished, [&] { ranAtEnd = ran; });
        QSignalSpy finished(&run, &PoolRun::Finished);

        std::promise<void> oldPieceBegan;
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        run.Start({[&oldPieceBegan, released, limit] {
            oldPieceBegan.set_value();
            released.wait_for(limit);
            return QMResult(QMResult::Failed);
        }});
        ASSERT_EQ(oldPieceBegan.get_future().wait_for(limit), std::future_status::ready);
        run.Cancel();

        // The latch opens a moment after the next Start has begun, while it hands its pieces or
        // waits; the new run must not count the old piece either way.
        std::atomic<bool> starting = false;
        std::thread opener([&] {
            while (!starting)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release.set_value();
        });
        std::vector<PoolRun::Piece> pieces;
        for (int i = 0; i < newPieces; ++i)
            pieces.emplace_back([&ran] {
                ++ran;
                return QMResult(QMResult::Done);
            });
        starting = true;
        run.Start(std::move(pieces));
        opener.join();

        EXPECT_TRUE(velarix::test::WaitUntil([&] { return finished.count() == 1; }));
        EXPECT_EQ(ranAtEnd, newPieces);
        EXPECT_EQ(run.Result(), QMResult::Done);
        EXPECT_FALSE(run.IsCanceled());
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1);
    }
}

} // namespace
