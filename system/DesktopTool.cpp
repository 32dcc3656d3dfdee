#include "system/DesktopTool.h"

#include <QProcess>

namespace {

constexpr int ToolMilliseconds = 60000;

} // namespace

bool RunDesktopTool(const QString& program, const QString& folder)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, {folder});
    return tool.waitForFinished(ToolMilliseconds) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}
