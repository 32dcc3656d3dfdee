#pragma once

#include <QString>

// The text of the symbolic link at the path, as readlink(2) gives it; empty when it cannot be read
// (no link there, or a text longer than a path may be).
QString LinkTarget(const QString& path);
