#pragma once

#include <QString>

// Where an absolute path leads, links resolved, named as the install names its places: below the
// program folder or the all-users data folder, which themselves may be reached through links.
// A path that leads through a link below them therefore comes back under another name than its
// own. Empty for a relative or missing path and for one that leads outside both folders.
QString InstalledLocation(const QString& path);
