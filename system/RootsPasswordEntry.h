#pragma once

#include "system/UserAccount.h"

#include <QByteArray>

#include <optional>

// Root's entry (user id 0) in the password database, its name and its home as the database spells
// them (no groups), read once a process; none when it could not be read.
std::optional<UserAccount> ReadRootsPasswordEntry();

// True when the password database gives the name user id 0: root's own name, or a second name of
// root's (toor, as some systems have). False for any other name, and for a name the database could
// not be asked about. Each name is asked once a process.
bool NamesRoot(const QByteArray& name);
