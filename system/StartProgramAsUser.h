#pragma once

#include "system/UserAccount.h"

#include <QByteArrayList>
#include <QString>

// Starts the program (a path) with the arguments and exactly the environment ("NAME=value" each)
// as the user, detached: in a session of its own, with her user id, group id and groups and none
// of root's, in her home (in "/" when she cannot enter it), with /dev/null as its standard input
// and output and no other descriptor of this process, and with no signal blocked. It is never this
// process's child, so nothing waits for it and it outlives this process. Everything is made before
// the fork, and the forked processes make only async-signal-safe calls. Empty when the program
// started (its exec succeeded within ten seconds), else why not: the step that failed and the
// system's error. The user must not be root.
QString StartProgramAsUser(const UserAccount& user, const QByteArray& program, const QByteArrayList& arguments,
                           const QByteArrayList& environment);
