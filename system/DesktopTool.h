#pragma once

#include <QString>

// Runs a desktop database tool (update-mime-database, update-desktop-database) on the folder, its
// output passed through; true when it ended normally with 0 within a minute.
bool RunDesktopTool(const QString& program, const QString& folder);
