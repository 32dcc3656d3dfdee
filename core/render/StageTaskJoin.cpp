#include "core/render/StageTaskJoin.h"

#include <QTimer>

#include <cstdio>
#include <new>
#include <utility>

StageTaskJoin::StageTaskJoin(int count)
    : remaining(count)
{
}

StageTaskJoin::~StageTaskJoin()
{
    Abandon();
}

void StageTaskJoin::Start(std::function<void()> task)
{
    tasks.Queue(std::move(task));
}

void StageTaskJoin::TaskEnded(QMResult result)
{
    const std::lock_guard lock(mutex);
    ReduceRenderResult(reduced, result);
    if (--remaining > 0)
        return;
    ended.notify_all();
    try {
        // Queued to the loop's thread; the destructor, which waits for this lock, drops it if undelivered.
        // Named rather than given as a member pointer, so that the queued call is made inside Qt
        // alone: a call object built here and run there would hand memory over through Qt's queue,
        // which the thread checker cannot see.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    } catch (...) {
        // Without the wake-up the pass still ends when its time is up.
    }
}

bool StageTaskJoin::AllEnded() const
{
    const std::lock_guard lock(mutex);
    return remaining == 0;
}

QMResult StageTaskJoin::Result() const
{
    const std::lock_guard lock(mutex);
    return reduced;
}

void StageTaskJoin::RunEventPass(int milliseconds)
{
    if (AllEnded())
        return;
    QTimer pass;
    pass.setSingleShot(true);
    QObject::connect(&pass, &QTimer::timeout, &loop, &QEventLoop::quit);
    pass.start(milliseconds);
    loop.exec(QEventLoop::AllEvents);
}

bool StageTaskJoin::RunOverdueTask()
{
    try {
        return tasks.RunOverdue();
    } catch (const std::bad_alloc&) {
        std::fputs("Render: a task that the thread pool did not start could not be run in its place: out of "
                   "memory\n",
                   stderr);
        throw;
    }
}

void StageTaskJoin::WaitForAll()
{
    while (tasks.RunUnclaimed()) {
    }
    std::unique_lock lock(mutex);
    ended.wait(lock, [this] { return remaining == 0; });
}

void StageTaskJoin::DropUnstarted(QMResult result)
{
    const int dropped = tasks.DropUnclaimed();
    const std::lock_guard lock(mutex);
    remaining -= dropped;
    if (dropped > 0)
        ReduceRenderResult(reduced, result);
}

void StageTaskJoin::Abandon()
{
    DropUnstarted(QMResult::Failed);
    tasks.WaitForClaimed();
}
