#include "system/TrustedFolder.h"

#include "system/LinkTarget.h"
#include "system/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// The most links the rule follows on one path, as the kernel does.
constexpr int MostLinks = 40;

// Why another user could change what lies below the entry; empty when nobody but this user or
// root can.
QString WhyEntryIsNotTrusted(const QString& entry, const struct stat& status)
{
    const uid_t user = ::geteuid();
    if (status.st_uid != 0 && (status.st_uid != user || user == 0))
        return QStringLiteral("%1 belongs to user %2").arg(entry).arg(status.st_uid);
    if (!IsTrustedEntry(status))
        return QStringLiteral("%1 may be written by others").arg(entry);
    return {};
}

// True when the path is the folder or lies below it.
bool IsAtOrBelow(const QString& path, const QString& folder)
{
    return path == folder || folder == QLatin1String("/") || path.startsWith(folder + '/');
}

// True when the entry lies on the way to the system's folder: it is that folder or lies above it;
// never without a system's folder. The one test of where the system's rule holds.
bool IsOnWayToSystemFolder(const QString& entry, const QString& system)
{
    return !system.isEmpty() && IsAtOrBelow(system, entry);
}

// The system's own folders and the folders above them are used as the system made them, whoever
// owns them and whichever group may write them: only one that every user may write is not.
QString WhySystemEntryIsNotTrusted(const QString& entry, const struct stat& status)
{
    if (S_ISDIR(status.st_mode) && (status.st_mode & S_IWOTH) != 0)
        return QStringLiteral("%1 may be written by every user").arg(entry);
    return {};
}

// Why another user could change what lies below the entry, under the rule for the system's own
// folder where the entry is that folder or lies above it.
QString WhyEntryOnWayIsNotTrusted(const QString& entry, const struct stat& status, const QString& system)
{
    if (IsOnWayToSystemFolder(entry, system))
        return WhySystemEntryIsNotTrusted(entry, status);
    return WhyEntryIsNotTrusted(entry, status);
}

// Under the stricter rule for a named folder: why others may write the folder where the way ends.
QString WhyEndIsNotTrusted(const QString& way, const QString& system)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(way).constData(), &status) != 0)
        return QStringLiteral("%1 cannot be looked at (%2)").arg(way, QString::fromLocal8Bit(std::strerror(errno)));
    if (IsOnWayToSystemFolder(way, system))
        return WhySystemEntryIsNotTrusted(way, status);
    if (S_ISDIR(status.st_mode) && (status.st_mode & 022) != 0)
        return QStringLiteral("%1 may be written by others").arg(way);
    return {};
}

// system is the system's own folder that the path lies in or on the way to (SystemFolderOf), as the
// links followed so far have moved it; empty for any other path.
QString WhyNotTrusted(const QString& path, int linksFollowed, bool named, const QString& system)
{
    // Where the way ends (here or below: missing, or not to be looked through), the named folder's
    // stricter rule holds the folder reached so far.
    const auto end = [named, &system](const QString& way) {
        return named ? WhyEndIsNotTrusted(way, system) : QString();
    };
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("%1 is not an absolute path").arg(path);
    QString way = QStringLiteral("/");
    struct stat status
    {
    };
    if (::lstat("/", &status) != 0)
        return QStringLiteral("/ cannot be looked at (%1)").arg(std::strerror(errno));
    if (QString why = WhyEntryOnWayIsNotTrusted(way, status, system); !why.isEmpty())
        return why;
    const QStringList names = path.split('/', Qt::SkipEmptyParts);
    for (qsizetype index = 0; index < names.size(); ++index) {
        const QString& name = names[index];
        if (name == QStringLiteral("."))
            continue;
        if (name == QStringLiteral("..")) {
            way = QDir::cleanPath(way + QStringLiteral("/.."));
            continue;
        }
        const QString entry = QDir::cleanPath(way + '/' + name);
        // Missing, or not to be looked through: what could be below is made, if at all, inside what
        // passed so far, or cannot be reached, and its use fails on its own.
        if (::lstat(QFile::encodeName(entry).constData(), &status) != 0)
            return end(way);
        if (QString why = WhyEntryOnWayIsNotTrusted(entry, status, system); !why.isEmpty())
            return why;
        if (!S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode))
            return end(way);
        if (S_ISLNK(status.st_mode)) {
            const QString target = LinkTarget(entry);
            if (target.isEmpty() || linksFollowed >= MostLinks)
                return end(way);
            const QString rest = QStringList(names.mid(index + 1)).join('/');
            const QString resolved = QDir::cleanPath(QDir::isAbsolutePath(target) ? target : way + '/' + target);
            // A link that is the system's folder, or lies on the way to it, moves it to its target.
            const QString movedSystem = IsOnWayToSystemFolder(entry, system)
                                            ? QDir::cleanPath(resolved + '/' + system.mid(entry.size()))
                                            : system;
            return WhyNotTrusted(resolved + '/' + rest, linksFollowed + 1, named, movedSystem);
        }
        way = entry;
    }
    return end(way);
}

} // namespace

bool IsTrustedEntry(const struct stat& status)
{
    const uid_t user = ::geteuid();
    if (status.st_uid == user && user != 0)
        return true;
    if (status.st_uid != 0)
        return false;
    return !S_ISDIR(status.st_mode) || (status.st_mode & 022) == 0 || (status.st_mode & S_ISVTX) != 0;
}

QString WhyFolderIsNotTrusted(const QString& path)
{
    return WhyNotTrusted(path, 0, false, SystemFolderOf(path));
}

QString WhyNamedFolderIsNotTrusted(const QString& path)
{
    return WhyNotTrusted(path, 0, true, SystemFolderOf(path));
}

QString SystemFolderOf(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    for (const char* folder : SystemFolders::All) {
        const QString system = QLatin1String(folder);
        if (IsAtOrBelow(clean, system) || IsOnWayToSystemFolder(clean, system))
            return system;
    }
    return {};
}

bool IsTrustedFolder(const QString& path)
{
    return WhyFolderIsNotTrusted(path).isEmpty();
}
