#pragma once

#include <QString>

// The text of the symbolic link at the path, as readlink(2) gives it; empty when it cannot be read
// (no link there, or a text longer than a path may be).
QString LinkTarget(const QString& path);

// The path of the file that the links at the path lead to, each link's text taken as readlink(2)
// gives it; the path itself where no link is or the links do not end within the bound that path
// resolution sets.
QString FileBehindLinks(const QString& path);
