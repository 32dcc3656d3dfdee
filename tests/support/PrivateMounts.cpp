#include "tests/support/PrivateMounts.h"

#include "tests/support/Waiting.h"

#include <QProcess>

namespace velarix::test {

bool CanMakePrivateMounts()
{
    QProcess probe;
    probe.start("unshare", {"-m", "--propagation", "private", "true"});
    return probe.waitForFinished(WaitLimitMilliseconds) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

} // namespace velarix::test
