#pragma once

#include <QString>

#include <functional>

// Runs a desktop database tool (update-mime-database, update-desktop-database) on the folder, its
// output passed through, with the umask 022, so that every user may read the database it makes
// whatever this process's umask; true when it ended normally with 0 within a minute. Waiting is
// called before the tool starts and every 50 ms while it runs. The tool writes its caches into the
// folder, so it runs only on a folder this process trusts (TrustedFolder), never where a link or a
// folder of another user's leads; false then, said on stderr. A trusted folder that is missing has
// nothing to update: true, and the tool is not run.
bool RunDesktopTool(const QString& program, const QString& folder, const std::function<void()>& waiting = {});
