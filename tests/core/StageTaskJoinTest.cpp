#include "core/render/StageTaskJoin.h"
#include "core/support/ThreadHandOff.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

TEST(StageTaskJoin, ReducesTheReportsOfTasksOnThePool)
{
    // One task of sixteen cancelled and one failed: the stage failed.
    StageTaskJoin join(16);
    for (int i = 0; i < 16; ++i) {
        std::function<void()> task = [&join, i] {
            TakeOverOnPool(join);
            join.TaskEnded(i == 3 ? QMResult::Cancelled : i == 9 ? QMResult::Failed : QMResult::Done);
        };
        HandOffToPool(join);
        QThreadPool::globalInstance()->start(std::move(task));
    }
    join.WaitForAll();
    EXPECT_TRUE(join.AllEnded());
    EXPECT_EQ(join.Result().Code(), -1);
}

TEST(StageTaskJoin, GoesOnlyAfterTheLastReport)
{
    std::atomic<bool> destroying = false;
    std::atomic<bool> reported = false;
    std::thread task;
    {
        StageTaskJoin join(1);
        task = std::thread([&] {
            while (!destroying)
                QThread::yieldCurrentThread();
            reported = true;
            join.TaskEnded(QMResult::Done);
        });
        destroying = true;
    }
    EXPECT_TRUE(reported);
    task.join();
}

} // namespace
