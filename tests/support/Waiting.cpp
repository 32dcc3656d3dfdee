#include "tests/support/Waiting.h"

#include <QTest>
#include <QTimer>

namespace velarix::test {

bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, WaitLimitMilliseconds);
}

bool RunTimersDueWithin(int milliseconds)
{
    bool fired = false;
    QTimer fence;
    fence.setSingleShot(true);
    fence.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fence, &QTimer::timeout, [&fired] { fired = true; });
    fence.start(milliseconds);
    return WaitUntil([&fired] { return fired; });
}

} // namespace velarix::test
