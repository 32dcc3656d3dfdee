/*
 * Probes whether a private mount namespace can be made, and builds the shell line that, inside
 * one, mounts the test's folders over system ones and makes the rest read-only.
 */
#include "tests/support/PrivateMounts.h"

#include "tests/support/Waiting.h"

#include <QProcess>

namespace velarix::test {

bool CanMakePrivateMounts()
{
    QProcess probe;
    // A failed start, a timeout, a crash or a nonzero exit all count as no.
    probe.start("unshare", {"-m", "--propagation", "private", "true"});
    return probe.waitForFinished(WaitLimitMilliseconds) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

QString SystemFoldersMountCommands(const QString& systemFolders, const QStringList& writable)
{
    QString commands;
    // Binding each writable folder onto itself makes it a mount of its own, which the final
    // read-only remount of / leaves writable.
    for (const QString& folder : writable)
        commands += QString("mount --bind '%1' '%1' && ").arg(folder);
    return commands + QString("mount --bind '%1/opt' /opt && mount --bind '%1/share' /usr/local/share && "
                              "mount --bind '%1/xdg' /etc/xdg && mount -o remount,bind,ro /")
                          .arg(systemFolders);
}

} // namespace velarix::test
