#pragma once

#include <QString>

#include <functional>

// Runs a desktop database tool (update-mime-database, update-desktop-database) on the folder, its
// output passed through; true when it ended normally with 0 within a minute. While the tool runs,
// waiting is called every 50 ms.
bool RunDesktopTool(const QString& program, const QString& folder, const std::function<void()>& waiting = {});
