#pragma once

#include <QString>

#include <functional>

// Runs a desktop database tool (update-mime-database, update-desktop-database) on the folder, its
// output passed through; true when it ended normally with 0 within a minute. Waiting is called
// before the tool starts and every 50 ms while it runs.
bool RunDesktopTool(const QString& program, const QString& folder, const std::function<void()>& waiting = {});
