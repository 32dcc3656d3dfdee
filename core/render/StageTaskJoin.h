#pragma once

#include "core/support/ClaimedPoolWork.h"
#include "core/support/QMResult.h"

#include <QEventLoop>

#include <condition_variable>
#include <functional>
#include <mutex>

// Joins the tasks of one render stage, which it hands to the thread pool. Each task reports its
// result once it is done with everything of the stage's; the results are reduced as they come. The
// thread that created the join either processes its events in passes that end early when the last
// task ends, or blocks until then. The pool may not take a task, or take it and never start it, so
// the waiting thread runs, itself, the tasks that no pool thread has claimed once they are overdue
// (ClaimedPoolWork's rule): the stage ends with the same result, only later. The join outlives
// every report: its destructor drops the tasks no thread has started and waits for the others.
// Create, pass and destroy it on one thread; report from any.
class StageTaskJoin
{
public:
    // A join that expects count reports.
    explicit StageTaskJoin(int count);
    ~StageTaskJoin();

    StageTaskJoin(const StageTaskJoin&) = delete;
    StageTaskJoin& operator=(const StageTaskJoin&) = delete;

    // Hands one task to the pool; its last use of the join is its TaskEnded. Raises std::bad_alloc.
    void Start(std::function<void()> task);
    // Called once by each task as its last use of the join, from any thread.
    void TaskEnded(QMResult result);

    bool AllEnded() const;
    // The reduction of the reported results: 0 when none failed (see ReduceRenderResult).
    QMResult Result() const;

    // Processes the creating thread's events until every task has ended or milliseconds have
    // passed; returns at once when they have ended already.
    void RunEventPass(int milliseconds);
    // Runs on this thread a task that no pool thread has started, if it is overdue; true when it
    // ran one. What the task raises leaves here.
    bool RunOverdueTask();
    // Blocks until every task has ended, running here those that no pool thread has started.
    void WaitForAll();
    // Drops the tasks that no thread has started, each counting as result; none of them starts
    // any more.
    void DropUnstarted(QMResult result);
    // Drops the tasks that no thread has started, each counting as failed, and waits for the rest.
    void Abandon();

private:
    mutable std::mutex mutex;
    std::condition_variable ended;
    int remaining;
    QMResult reduced = QMResult::Done;
    QEventLoop loop;       // the passes' loop, quit from the last report
    ClaimedPoolWork tasks; // last, so that the tasks that began have ended before the rest goes
};
