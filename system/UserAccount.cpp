#include "system/UserAccount.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>

namespace {

// The room an entry starts with, and the most it is given when the database asks for more.
constexpr size_t FirstEntrySize = 16384;
constexpr size_t LargestEntrySize = 1 << 20;

// The groups a user starts with room for.
constexpr int FirstGroupCount = 64;

// Her groups, her own among them; none when the group database cannot list them.
std::optional<std::vector<gid_t>> GroupsOf(const UserAccount& account)
{
    std::vector<gid_t> groups(FirstGroupCount);
    int count = static_cast<int>(groups.size());
    while (::getgrouplist(account.name.constData(), account.gid, groups.data(), &count) == -1) {
        // The call says how many there are when they did not fit.
        if (count <= static_cast<int>(groups.size()))
            return std::nullopt;
        groups.resize(count);
    }
    groups.resize(count);
    return groups;
}

// Reads the entry through lookUp (getpwuid_r or getpwnam_r with its key bound), with more room
// while the database asks for it; asked names the key in why. Without groups.
template <typename LookUp>
std::optional<UserAccount> ReadEntry(const LookUp& lookUp, const QString& asked, QString& why)
{
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(FirstEntrySize);
    int error = lookUp(&entry, buffer.data(), buffer.size(), &found);
    while (error == ERANGE && buffer.size() < LargestEntrySize) {
        buffer.resize(buffer.size() * 2);
        error = lookUp(&entry, buffer.data(), buffer.size(), &found);
    }
    if (error != 0) {
        why = QStringLiteral("the password database cannot be read for %1 (%2)")
                  .arg(asked, QString::fromLocal8Bit(std::strerror(error)));
        return std::nullopt;
    }
    if (!found) {
        why = QStringLiteral("%1 is not in the password database").arg(asked);
        return std::nullopt;
    }
    return UserAccount {
        found->pw_uid, found->pw_gid, QByteArray(found->pw_name), QByteArray(found->pw_dir ? found->pw_dir : ""), {}};
}

// The account with her groups added; none, with why, when they cannot be read.
std::optional<UserAccount> WithGroups(std::optional<UserAccount> account, QString& why)
{
    if (!account)
        return std::nullopt;
    std::optional<std::vector<gid_t>> groups = GroupsOf(*account);
    if (!groups) {
        why = QStringLiteral("the groups of user %1 cannot be read").arg(QString::fromLocal8Bit(account->name));
        return std::nullopt;
    }
    account->groups = std::move(*groups);
    return account;
}

} // namespace

std::optional<UserAccount> ReadPasswordEntry(uid_t uid, QString& why)
{
    return ReadEntry([uid](passwd* entry, char* buffer, size_t size,
                           passwd** found) { return ::getpwuid_r(uid, entry, buffer, size, found); },
                     QStringLiteral("user id %1").arg(uid), why);
}

std::optional<UserAccount> ReadPasswordEntry(const QByteArray& name, QString& why)
{
    return ReadEntry([&name](passwd* entry, char* buffer, size_t size,
                             passwd** found) { return ::getpwnam_r(name.constData(), entry, buffer, size, found); },
                     QStringLiteral("user %1").arg(QString::fromLocal8Bit(name)), why);
}

std::optional<UserAccount> ReadUserAccount(uid_t uid, QString& why)
{
    return WithGroups(ReadPasswordEntry(uid, why), why);
}

std::optional<UserAccount> ReadUserAccount(const QByteArray& name, QString& why)
{
    return WithGroups(ReadPasswordEntry(name, why), why);
}
