#include "system/DesktopTool.h"

#include "system/TrustedFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

constexpr int ToolMilliseconds = 60000;
constexpr int WaitStepMilliseconds = 50;

} // namespace

bool RunDesktopTool(const QString& program, const QString& folder, const std::function<void()>& waiting)
{
    if (const QString why = WhyFolderIsNotTrusted(folder); !why.isEmpty()) {
        std::fprintf(stderr, "%s is not run on %s: %s\n", QFile::encodeName(program).constData(),
                     QFile::encodeName(folder).constData(), why.toLocal8Bit().constData());
        return false;
    }
    if (waiting)
        waiting();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, {folder});
    const QDeadlineTimer deadline(ToolMilliseconds);
    while (!tool.waitForFinished(WaitStepMilliseconds)) {
        if (tool.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        if (waiting)
            waiting();
    }
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
