#pragma once

#include "system/UserAccount.h"

#include <QString>

#include <optional>

// The user who started this process as root through sudo, pkexec, doas or su, as the marks of an
// elevated start name her: SUDO_UID and PKEXEC_UID by user id, DOAS_USER by name, and USER and
// LOGNAME, which su without "-" leaves, by name; the first mark that names a user other than root
// counts. A mark that names an entry of user id 0, whatever its name, names root: no other user.
struct UserWhoElevated
{
    // True when a mark names someone other than root, known or not.
    bool marked = false;
    // Her account, when the password database holds it.
    std::optional<UserAccount> account;
    // When marked without an account: the mark and what the database answered.
    QString why;
};

// Reads the marks from the environment and looks her up.
UserWhoElevated FindUserWhoElevated();
