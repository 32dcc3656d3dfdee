#include "system/DesktopTool.h"

#include "system/ErrorCodes.h"
#include "system/TrustedFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int ToolMilliseconds = 60000;
constexpr int WaitStepMilliseconds = 50;

// True when nothing stands at the folder's path: there is no database there to update.
bool IsMissing(const QString& folder)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(folder).constData(), &status) != 0 && MeansMissing(errno);
}

} // namespace

bool RunDesktopTool(const QString& program, const QString& folder, const std::function<void()>& waiting)
{
    if (const QString why = WhyFolderIsNotTrusted(folder); !why.isEmpty()) {
        std::fprintf(stderr, "%s is not run on %s: %s\n", QFile::encodeName(program).constData(),
                     QFile::encodeName(folder).constData(), why.toLocal8Bit().constData());
        return false;
    }
    if (IsMissing(folder))
        return true;
    if (waiting)
        waiting();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    // The folders and files the tool makes are every user's to read, as the system's package tools
    // make them, whatever umask this process was started with.
    tool.setChildProcessModifier([] { ::umask(022); });
    tool.start(program, {folder});
    const QDeadlineTimer deadline(ToolMilliseconds);
    // The tool may also end while waiting runs events; the wait then finds it ended already.
    while (!tool.waitForFinished(WaitStepMilliseconds) && tool.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            return false;
        if (waiting)
            waiting();
    }
    return tool.error() != QProcess::FailedToStart && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
