/*
 * Sets up, under the given folder, the home and XDG folders of a user other than the running one,
 * owned by User, and points HOME and the XDG variables at them through ScopedVariable objects held
 * by the environment. Each of those folders gets links owned by that user, at the names the
 * programs use, all leading to one bait folder. Snapshot records the owner, mode and kind of every
 * entry under user and bait, with a link's target or a file's SHA-1, so two snapshots taken around
 * a run show what it touched. VariablesSaidChanged reads variable names and values back from a
 * program's output.
 */
#include "tests/support/AnotherUsersEnvironment.h"

#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace velarix::test {

namespace {

constexpr uid_t User = 65534;

// The names the programs use in a home, configuration, data, cache or runtime folder.
const char* const PlantedNames[] = {"Quillmark",      "applications", "icons",  "mime",   "mimeapps.list",
                                    "Velarix 3.conf", "fontconfig",   ".cache", ".config"};

// Setup has no other way to report a failed step than throwing, naming the path involved.
void Check(bool done, const QString& what)
{
    if (!done)
        throw std::runtime_error(("cannot set up another user's environment: " + what).toStdString());
}

void MakeUsersFolder(const QString& path, mode_t mode)
{
    Check(QDir().mkpath(path), path);
    Check(::chown(QFile::encodeName(path).constData(), User, User) == 0 &&
              ::chmod(QFile::encodeName(path).constData(), mode) == 0,
          path);
}

// Plants a link of the user's to the bait at each name that is not taken in the folder.
void PlantLinks(const QString& folder, const QString& bait)
{
    for (const char* name : PlantedNames) {
        const QString link = folder + '/' + name;
        // exists() follows the link and is false for a dangling one, so isSymLink is asked too;
        // any taken name is left as it is.
        if (QFileInfo(link).exists() || QFileInfo(link).isSymLink())
            continue;
        Check(QFile::link(bait, link), link);
        // lchown changes the link itself, not the bait it leads to.
        Check(::lchown(QFile::encodeName(link).constData(), User, User) == 0, link);
    }
}

QString Describe(const QString& path)
{
    // Zeroed so that if lstat fails the entry reads as owner 0, mode 0 and a file.
    struct stat status
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    // The permission bits print in octal, so a runtime folder reads "65534 700 folder".
    const QString owner = QString("%1 %2 ").arg(status.st_uid).arg(status.st_mode & 07777, 0, 8);
    if (S_ISLNK(status.st_mode))
        return owner + "link " + QFileInfo(path).symLinkTarget();
    if (S_ISDIR(status.st_mode))
        return owner + "folder";
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return owner + "file " + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

} // namespace

AnotherUsersEnvironment::AnotherUsersEnvironment(const QString& folder, const QString& systemDataFolder,
                                                 const QString& systemConfigFolder)
    : folder(folder)
{
    // Root's home is emptied first so each environment starts from the same state.
    Check(QDir(RootsHome()).removeRecursively() && QDir().mkpath(RootsHome()), RootsHome());
    const QString bait = folder + "/bait";
    Check(QDir().mkpath(bait) && ::chmod(QFile::encodeName(bait).constData(), 0700) == 0, bait);
    MakeUsersFolder(folder + "/user", 0755);
    MakeUsersFolder(Home(), 0755);
    for (const QString& usersFolder : Folders())
        MakeUsersFolder(usersFolder, usersFolder.endsWith("runtime") ? 0700 : 0755);
    const QStringList folders = Folders();
    const char* const names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
    // Folders lists config, data, cache and runtime first, in the order of names.
    const QStringList values = {Home(), folders[0], folders[1], folders[2], folders[3]};
    for (int index = 0; index < 5; ++index)
        variables.push_back(std::make_unique<ScopedVariable>(names[index], values[index]));
    // The user's folders come before the system ones, so they are searched first.
    variables.push_back(std::make_unique<ScopedVariable>("XDG_DATA_DIRS", folders[4] + ':' + systemDataFolder));
    variables.push_back(std::make_unique<ScopedVariable>("XDG_CONFIG_DIRS", folders[5] + ':' + systemConfigFolder));
    // Home already holds .config and .cache as folders, so links go only at the other names there.
    PlantLinks(Home(), bait);
    for (const QString& usersFolder : Folders())
        PlantLinks(usersFolder, bait);
}

AnotherUsersEnvironment::~AnotherUsersEnvironment() = default;

QString AnotherUsersEnvironment::Home() const
{
    return folder + "/user/home";
}

QStringList AnotherUsersEnvironment::Folders() const
{
    return {Home() + "/.config",      Home() + "/.local/share",       Home() + "/.cache",
            folder + "/user/runtime", folder + "/user/flatpak/share", folder + "/user/xdg"};
}

QString AnotherUsersEnvironment::MakeFolder(const QString& relative) const
{
    const QString made = folder + "/user/" + relative;
    MakeUsersFolder(made, 0755);
    PlantLinks(made, folder + "/bait");
    return made;
}

QString AnotherUsersEnvironment::MakeStickyFolder(const QString& relative) const
{
    const QString made = folder + "/user/" + relative;
    // Unlike MakeFolder this is not handed to User: it stays the running process's, writable by
    // all with the sticky bit.
    Check(QDir().mkpath(made) && ::chmod(QFile::encodeName(made).constData(), 01777) == 0, made);
    PlantLinks(made, folder + "/bait");
    return made;
}

QMap<QString, QString> AnotherUsersEnvironment::Snapshot() const
{
    QMap<QString, QString> entries;
    for (const QString& top : {folder + "/user", folder + "/bait"}) {
        // Subdirectories does not enter links here, so a link is listed with its target and the
        // bait is walked only as its own tree.
        QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Keys are relative to folder, such as "user/home/.cache"; the sorted map lets two
            // snapshots compare directly.
            entries.insert(QDir(folder).relativeFilePath(path), Describe(path));
        }
    }
    return entries;
}

QProcessEnvironment AnotherUsersEnvironment::ForPrograms() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    AnswerRootsHomeInPrograms(environment);
    return environment;
}

QMap<QString, QStringList> VariablesSaidChanged(const QString& said)
{
    const QString start = "Running as root with root's own environment: ";
    QMap<QString, QStringList> names;
    for (const QString& line : said.split('\n')) {
        if (!line.startsWith(start))
            continue;
        for (const QString& part : line.mid(start.size()).split("; ")) {
            const qsizetype blank = part.indexOf(' ');
            // "HOME /root; PATH a, b" gives HOME → [/root] and PATH → [a, b]; a part without a
            // blank maps to itself, and a later line overwrites the same name.
            names[part.left(blank)] = part.mid(blank + 1).split(", ");
        }
    }
    return names;
}

} // namespace velarix::test
