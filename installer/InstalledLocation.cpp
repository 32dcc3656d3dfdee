/*
 * Resolves links in a path and renames the result after the install's base folders, which makes a
 * link below them detectable.
 */
#include "installer/InstalledLocation.h"

#include "system/Folders.h"

#include <QDir>
#include <QFileInfo>

QString InstalledLocation(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return QString();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return QString();
    // The innermost base folder that holds the real path, should one lie inside the other.
    QString location;
    qsizetype matched = 0;
    for (const QString& base : {GetProgramFilesFolder(), GetSystemDataFolder()}) {
        const QString realBase = QFileInfo(base).canonicalFilePath();
        // The appended "/" keeps a sibling such as "/opt2" from matching the base "/opt", and the
        // base itself never matches. When both bases hold the path, the longer one wins.
        if (realBase.size() > matched && real.startsWith(realBase + '/')) {
            location = QDir::cleanPath(base) + real.mid(realBase.size());
            matched = realBase.size();
        }
    }
    return location;
}

bool IsRealFolder(const QString& folder)
{
    return InstalledLocation(folder) == QDir::cleanPath(folder);
}
