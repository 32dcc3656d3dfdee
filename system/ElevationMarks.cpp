/*
 * Works over the ElevationMarks table: it tells whether any mark is present, recognises the marks'
 * variable names, and clears the marks.
 */
#include "system/ElevationMarks.h"

#include "system/RootsPasswordEntry.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>
#include <unistd.h>

namespace {

// The name of root's entry in the password database; "root" when there is none.
QByteArray RootsName()
{
    const std::optional<UserAccount> root = ReadRootsPasswordEntry();
    // An entry with an empty name falls back to "root" just as a missing entry does.
    return root && !root->name.isEmpty() ? root->name : QByteArrayLiteral("root");
}

} // namespace

bool IsStartedThroughElevation()
{
    return std::any_of(std::begin(ElevationMarks), std::end(ElevationMarks), [](const ElevationMark& mark) {
        // USER=alice counts as a mark; USER=root counts only when another variable marks the
        // start, while SUDO_UID counts whatever its value.
        return qEnvironmentVariableIsSet(mark.variable) && (!mark.leftByLogin || !NamesRoot(qgetenv(mark.variable)));
    });
}

bool IsElevationMarkVariable(const QString& name)
{
    return std::any_of(std::begin(ElevationMarks), std::end(ElevationMarks),
                       [&name](const ElevationMark& mark) { return name == QLatin1String(mark.variable); });
}

void ClearElevationMarks()
{
    // A process that is not root only loses the three variables; its USER and LOGNAME stay as they
    // are.
    const bool root = ::geteuid() == 0;
    for (const ElevationMark& mark : ElevationMarks) {
        if (!mark.leftByLogin)
            qunsetenv(mark.variable);
        else if (root)
            qputenv(mark.variable, RootsName());
    }
}
