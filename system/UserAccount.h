#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <vector>

// A user's entry in the password database and the groups she belongs to: what a process needs to
// run as her.
struct UserAccount
{
    uid_t uid = 0;
    gid_t gid = 0;
    QByteArray name;
    QByteArray home;
    // Her own group and every group that the group database lists her in.
    std::vector<gid_t> groups;
};

// The entry of the user id, or of the name, without her groups; none, with why naming what was
// asked and what the database answered, when the database holds no such entry or cannot be read.
std::optional<UserAccount> ReadPasswordEntry(uid_t uid, QString& why);
std::optional<UserAccount> ReadPasswordEntry(const QByteArray& name, QString& why);

// The same with her groups; none, with why, also when the groups cannot be read.
std::optional<UserAccount> ReadUserAccount(uid_t uid, QString& why);
std::optional<UserAccount> ReadUserAccount(const QByteArray& name, QString& why);
