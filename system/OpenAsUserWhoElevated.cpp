/*
 * Opens an address for the user who elevated to root: finds that user, looks up xdg-open through
 * PATH and starts it as that user with the session's environment, sending each failure through
 * SayNotOpened.
 */
#include "system/OpenAsUserWhoElevated.h"

#include "system/StartProgramAsUser.h"
#include "system/UserSessionEnvironment.h"
#include "system/UserWhoElevated.h"

#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace {

// The desktop's opener, as Qt's own opener finds it.
const QString DesktopOpener = QStringLiteral("xdg-open");

// Always false, so each caller returns its result as the answer.
bool SayNotOpened(const QUrl& address, const QString& why)
{
    std::fprintf(stderr, "Cannot open %s for the user who started this program: %s\n", address.toEncoded().constData(),
                 why.toLocal8Bit().constData());
    return false;
}

} // namespace

std::optional<bool> OpenAsUserWhoElevated(const QUrl& address)
{
    if (::geteuid() != 0)
        return std::nullopt;
    const UserWhoElevated user = FindUserWhoElevated();
    // No mark, as after a root login, means the caller opens the address as usual.
    if (!user.marked)
        return std::nullopt;
    // A mark whose user cannot be found stops here instead of opening anything as root.
    if (!user.account)
        return SayNotOpened(address, user.why);
    const QString opener = QStandardPaths::findExecutable(DesktopOpener);
    if (opener.isEmpty())
        return SayNotOpened(address, DesktopOpener + QStringLiteral(" is not found through PATH"));
    const QString why = StartProgramAsUser(*user.account, QFile::encodeName(opener), {address.toEncoded()},
                                           UserSessionEnvironment(*user.account));
    if (!why.isEmpty())
        return SayNotOpened(
            address, QStringLiteral("%1 as %2: %3").arg(opener, QString::fromLocal8Bit(user.account->name), why));
    return true;
}
