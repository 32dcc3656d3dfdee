#include "system/TrustedFolder.h"

#include "system/LinkTarget.h"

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

// Under the stricter rule for a named folder: why others may write the folder where the way ends.
QString WhyEndIsNotTrusted(const QString& way)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(way).constData(), &status) != 0)
        return QStringLiteral("%1 cannot be looked at (%2)").arg(way, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(status.st_mode) && (status.st_mode & 022) != 0)
        return QStringLiteral("%1 may be written by others").arg(way);
    return {};
}

QString WhyNotTrusted(const QString& path, int linksFollowed, bool named)
{
    // Where the way ends (here or below: missing, or not to be looked through), the named folder's
    // stricter rule holds the folder reached so far.
    const auto end = [named](const QString& way) { return named ? WhyEndIsNotTrusted(way) : QString(); };
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("%1 is not an absolute path").arg(path);
    QString way = QStringLiteral("/");
    struct stat status
    {
    };
    if (::lstat("/", &status) != 0)
        return QStringLiteral("/ cannot be looked at (%1)").arg(std::strerror(errno));
    if (QString why = WhyEntryIsNotTrusted(way, status); !why.isEmpty())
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
        if (QString why = WhyEntryIsNotTrusted(entry, status); !why.isEmpty())
            return why;
        if (!S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode))
            return end(way);
        if (S_ISLNK(status.st_mode)) {
            const QString target = LinkTarget(entry);
            if (target.isEmpty() || linksFollowed >= MostLinks)
                return end(way);
            const QString rest = QStringList(names.mid(index + 1)).join('/');
            const QString resolved = QDir::isAbsolutePath(target) ? target : way + '/' + target;
            return WhyNotTrusted(resolved + '/' + rest, linksFollowed + 1, named);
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
    return WhyNotTrusted(path, 0, false);
}

QString WhyNamedFolderIsNotTrusted(const QString& path)
{
    return WhyNotTrusted(path, 0, true);
}

bool IsTrustedFolder(const QString& path)
{
    return WhyFolderIsNotTrusted(path).isEmpty();
}
