/*
 * Finds the user who raised this process to root from the environment variables in ElevationMarks,
 * taken in their order. Each set variable is read as a user id or a name, and her account is
 * looked up with her groups. The first set mark that yields no root account decides the result,
 * whether a found account or a failure with why.
 */
#include "system/UserWhoElevated.h"

#include "system/ElevationMarks.h"

#include <QByteArray>

#include <algorithm>
#include <limits>

namespace {

// The user id the text spells in decimal digits only; none for any other text.
std::optional<uid_t> UserIdOf(const QByteArray& text)
{
    const bool digits =
        !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= '0' && c <= '9'; });
    bool fits = false;
    const qulonglong value = text.toULongLong(&fits);
    // Besides text that is not all digits or does not fit, the type's highest value is refused
    // too: with a 32-bit uid_t, "4294967295" gives none.
    if (!digits || !fits || value >= std::numeric_limits<uid_t>::max())
        return std::nullopt;
    return static_cast<uid_t>(value);
}

std::optional<UserAccount> AccountOf(const ElevationMark& mark, const QByteArray& value, QString& why)
{
    if (!mark.byUserId)
        return ReadUserAccount(value, why);
    const std::optional<uid_t> uid = UserIdOf(value);
    if (!uid) {
        why = QStringLiteral("it is no user id");
        return std::nullopt;
    }
    return ReadUserAccount(*uid, why);
}

} // namespace

UserWhoElevated FindUserWhoElevated()
{
    for (const ElevationMark& mark : ElevationMarks) {
        if (!qEnvironmentVariableIsSet(mark.variable))
            continue;
        const QByteArray value = qgetenv(mark.variable);
        QString why;
        std::optional<UserAccount> account = AccountOf(mark, value, why);
        // A mark naming root is passed over, so that a later mark can still name the user.
        if (account && account->uid == 0)
            continue;
        if (!account)
            why = QStringLiteral("%1=%2: %3").arg(QLatin1String(mark.variable), QString::fromLocal8Bit(value), why);
        return UserWhoElevated {true, std::move(account), why};
    }
    // Reached when no mark is set or every set one names root.
    return {};
}
