// Two tasks on Qt's global thread pool write one value at once, without any order between them: a
// race that the thread checker must report with the project's suppressions. The stage of the test
// command that runs the threaded tests under the checker fails when this program ends without that
// report, since the checker could then no longer see a race on the pool's threads.

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

namespace {

// Volatile, so that the compiler keeps the writes of a value that nobody reads.
volatile int racedValue = 0;
// Counts the tasks that have written; statically initialised, so that no thread writes it plainly.
std::atomic<int> arrived = 0;

// Writes the value, then waits for the other task, so that the two run on two threads at once.
// The relaxed counter orders nothing for the checker.
void WriteThenMeet(int value)
{
    racedValue = value;
    arrived.fetch_add(1, std::memory_order_relaxed);
    while (arrived.load(std::memory_order_relaxed) < 2)
        QThread::yieldCurrentThread();
}

} // namespace

int main()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.setMaxThreadCount(std::max(2, pool.maxThreadCount()));
    pool.start([] { WriteThenMeet(1); });
    pool.start([] { WriteThenMeet(2); });
    pool.waitForDone();
    return 0;
}
