#pragma once

#include "system/UserAccount.h"

#include <QByteArrayList>

// The environment that root gives a program it starts as the user, "NAME=value" each: HOME from
// her entry in the password database ("/" when it names none), USER and LOGNAME her name; of
// root's environment, as its start-up settled it, DISPLAY and XAUTHORITY, PATH, the desktop's
// names (XDG_CURRENT_DESKTOP), the locale (LANG, LANGUAGE, LC_*), TERM, XDG_DATA_DIRS and
// XDG_CONFIG_DIRS where set; XDG_RUNTIME_DIR=/run/user/<uid> only when that is a folder of hers
// that nobody else may write, and DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/<uid>/bus only
// when, in that folder, the bus is a socket of hers. Neither is followed where a link stands.
// Nothing else: nothing of root's through which a program loads or starts code.
QByteArrayList UserSessionEnvironment(const UserAccount& user);
