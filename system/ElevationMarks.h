#pragma once

#include <QString>

// The marks by which a process run as root knows that another user started it with her own
// environment: sudo, pkexec and doas set SUDO_UID, PKEXEC_UID and DOAS_USER, and su without "-"
// (or su -m) leaves her USER and LOGNAME. Root then takes no folder from that environment and none
// of the project's seams.

// One mark: the variable, how it names the user who started root, and whether any value marks the
// start (sudo, pkexec and doas set it themselves) or only a name of another user than root (a
// login leaves it, and su without "-" leaves hers).
struct ElevationMark
{
    const char* variable;
    bool byUserId;
    bool leftByLogin;
};

// The marks, in the order they count: those that sudo, pkexec and doas set before those that a
// login leaves.
inline constexpr ElevationMark ElevationMarks[] = {
    {"SUDO_UID", true, false}, {"PKEXEC_UID", true, false}, {"DOAS_USER", false, false},
    {"USER", false, true},     {"LOGNAME", false, true},
};

// True when one of the marks is there: SUDO_UID, PKEXEC_UID or DOAS_USER is set, or USER or
// LOGNAME names a user other than root: a name that the password database does not give user id 0
// (a second name of root's, as toor, is root).
bool IsStartedThroughElevation();

// True for the variables that carry the marks. Root's start-up keeps them, so that its later
// look-ups and the programs it starts know the start too.
bool IsElevationMarkVariable(const QString& name);

// Removes the marks, so that root runs as in a root login: the three variables go, and as root
// USER and LOGNAME name root. For the programs that point the seams at folders of their own (the
// test main, the benchmarks' main, the screenshot script's runner) before anything reads them.
void ClearElevationMarks();
