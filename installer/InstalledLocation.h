#pragma once

#include <QString>

// Where an absolute path leads, links resolved, named as the install names its places: below the
// program folder or the system data folder, which themselves may be reached through links.
// A path that leads through a link below them therefore comes back under another name than its
// own. Empty for a relative or missing path and for one that leads outside both folders.
QString InstalledLocation(const QString& path);

// True when the path, links resolved, is itself as the install names it: it is there, below the
// program folder or the system data folder, and no level of it below those folders is a link.
bool IsRealFolder(const QString& folder);
