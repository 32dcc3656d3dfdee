#pragma once

#include "core/support/QMResult.h"

#include <QEventLoop>

#include <condition_variable>
#include <mutex>

// Joins the tasks of one render stage that run on the thread pool. Each task reports its result
// once it is done with everything of the stage's; the results are reduced as they come. The
// thread that created the join either processes its events in passes that end early when the last
// task ends, or blocks until then. The join outlives every report: its destructor waits for them.
// Create, pass and destroy it on one thread; report from any.
class StageTaskJoin
{
public:
    // A join that expects count reports.
    explicit StageTaskJoin(int count);
    ~StageTaskJoin();

    StageTaskJoin(const StageTaskJoin&) = delete;
    StageTaskJoin& operator=(const StageTaskJoin&) = delete;

    // Called once by each task as its last use of the join, from any thread.
    void TaskEnded(QMResult result);

    bool AllEnded() const;
    // The reduction of the reported results: 0 when none failed (see ReduceRenderResult).
    QMResult Result() const;

    // Processes the creating thread's events until every task has ended or milliseconds have
    // passed; returns at once when they have ended already.
    void RunEventPass(int milliseconds);
    void WaitForAll();

private:
    mutable std::mutex mutex;
    std::condition_variable ended;
    int remaining;
    QMResult reduced = QMResult::Done;
    QEventLoop loop; // the passes' loop, quit from the last report
};
