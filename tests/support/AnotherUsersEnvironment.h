#pragma once

#include "tests/support/ScopedVariable.h"

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace velarix::test {

// Root run with the environment of the user nobody, as `sudo -E` runs it: HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and XDG_RUNTIME_DIR name folders of that user below the given folder, and
// XDG_DATA_DIRS and XDG_CONFIG_DIRS put a folder of that user before the given system folders.
// At every name the programs would use in those folders the user has planted a link to the bait,
// an empty folder of root's: a program that reads, makes or changes anything there changes the
// user's tree or fills the bait. Root's own home is RootsHome, emptied first. Restores the
// environment when it ends. Needs root, to give folders to another user.
class AnotherUsersEnvironment
{
public:
    AnotherUsersEnvironment(const QString& folder, const QString& systemDataFolder, const QString& systemConfigFolder);
    ~AnotherUsersEnvironment();

    // Every entry of the user's tree and of the bait, with its owner, mode, and a link's target or
    // a file's bytes.
    QMap<QString, QString> Snapshot() const;

    // The user's folders that the environment names.
    QString Home() const;
    QStringList Folders() const;

    // Makes one more folder of the user's at the relative path in her tree, with her links at
    // every name the programs would use; its path.
    QString MakeFolder(const QString& relative) const;
    // The same for a folder of root's that every user may write, sticky as /tmp is.
    QString MakeStickyFolder(const QString& relative) const;

    // The environment of this process now, for a program it starts: root's home in the password
    // database is RootsHome there too.
    QProcessEnvironment ForPrograms() const;

private:
    QString folder;
    std::vector<std::unique_ptr<ScopedVariable>> variables;
};

// The variables that a program's line on stderr, as root makes its environment root's own, names
// after "replaced", "removed" and "dropped".
QMap<QString, QStringList> VariablesSaidChanged(const QString& said);

} // namespace velarix::test
