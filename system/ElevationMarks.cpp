#include "system/ElevationMarks.h"

#include "system/RootsPasswordEntry.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>
#include <unistd.h>

namespace {

// The variables that sudo, pkexec and doas set themselves in the environment of what they start.
constexpr const char* StartMarks[] = {"SUDO_UID", "PKEXEC_UID", "DOAS_USER"};

// The variables that name the user who logged in; su without "-" leaves hers.
constexpr const char* UserNames[] = {"USER", "LOGNAME"};

// The name of root's entry in the password database; "root" when there is none.
QByteArray RootsName()
{
    const std::optional<RootsPasswordEntry> root = ReadRootsPasswordEntry();
    return root && !root->name.isEmpty() ? root->name : QByteArrayLiteral("root");
}

} // namespace

bool IsStartedThroughElevation()
{
    if (std::any_of(std::begin(StartMarks), std::end(StartMarks),
                    [](const char* mark) { return qEnvironmentVariableIsSet(mark); }))
        return true;
    return std::any_of(std::begin(UserNames), std::end(UserNames), [](const char* variable) {
        return qEnvironmentVariableIsSet(variable) && !NamesRoot(qgetenv(variable));
    });
}

bool IsElevationMarkVariable(const QString& name)
{
    const auto named = [&name](const char* variable) { return name == QLatin1String(variable); };
    return std::any_of(std::begin(StartMarks), std::end(StartMarks), named) ||
           std::any_of(std::begin(UserNames), std::end(UserNames), named);
}

void ClearElevationMarks()
{
    for (const char* mark : StartMarks)
        qunsetenv(mark);
    if (::geteuid() != 0)
        return;
    const QByteArray root = RootsName();
    for (const char* variable : UserNames)
        qputenv(variable, root);
}
