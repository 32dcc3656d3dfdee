#pragma once

#include <QUrl>

#include <optional>

// Opens the address for the user as root after an elevated start: starts the desktop's opener
// (xdg-open, found through PATH as root's start-up settled it) on it as the user who elevated
// (UserWhoElevated), with her ids and groups and her session's environment
// (UserSessionEnvironment), never with root's rights (StartProgramAsUser). True when the opener
// started, as Qt judges its own opener; false when it did not, and when a mark names a user the
// password database does not hold (nothing is opened as root then), said on stderr. None in any
// other process: not root, or root without a mark of another user (a root login), which opens
// as it always does.
std::optional<bool> OpenAsUserWhoElevated(const QUrl& address);
