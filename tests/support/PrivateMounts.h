#pragma once

#include <QString>
#include <QStringList>

namespace velarix::test {

// True when a private mount namespace can be made here (unshare -m: root, where the kernel and the
// container allow it).
bool CanMakePrivateMounts();

// The shell commands which, run in a private mount namespace, mount the folders "opt", "share" and
// "xdg" of systemFolders in place of /opt, /usr/local/share and /etc/xdg and make everything else
// read-only but the writable folders.
QString SystemFoldersMountCommands(const QString& systemFolders, const QStringList& writable);

} // namespace velarix::test
