/*
 * Implements the waits of Waiting.h on this thread's Qt event loop, and on a promise and future
 * for a call run on its own thread.
 */
#include "tests/support/Waiting.h"

#include <QTest>
#include <QTimer>

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <thread>

namespace velarix::test {

bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, WaitLimitMilliseconds);
}

bool RunTimersDueWithin(int milliseconds)
{
    bool fired = false;
    // The timer and the flag live on this stack; the lambda's reference stays valid because
    // WaitUntil returns before either goes.
    QTimer fence;
    fence.setSingleShot(true);
    fence.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fence, &QTimer::timeout, [&fired] { fired = true; });
    fence.start(milliseconds);
    return WaitUntil([&fired] { return fired; });
}

bool ReturnsWithinLimit(std::function<void()> call)
{
    // Shared, so that the promise outlives this function while a detached thread may still run
    // call.
    auto outcome = std::make_shared<std::promise<void>>();
    std::future<void> returned = outcome->get_future();
    std::thread running([call = std::move(call), outcome] {
        try {
            call();
            outcome->set_value();
        } catch (...) {
            outcome->set_exception(std::current_exception());
        }
    });
    if (returned.wait_for(std::chrono::milliseconds(WaitLimitMilliseconds)) != std::future_status::ready) {
        // A joinable std::thread destroyed here would end the program; the detached thread keeps
        // call and outcome alive by itself.
        running.detach();
        return false;
    }
    running.join();
    // get throws again whatever call threw, after the thread has been joined.
    returned.get();
    return true;
}

} // namespace velarix::test
