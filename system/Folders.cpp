#include "system/Folders.h"

#include "identity/ProductNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is64BitSystem = true;

QString AbsoluteOrEmpty(const QString& path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// The nearest folder of path or of its ancestors that exists as any kind of entry.
QString NearestExisting(QString path)
{
    while (!QFileInfo::exists(path) && path != QStringLiteral("/"))
        path = QFileInfo(path).path();
    return path;
}

// True when a folder may be made inside the folder: one of this user's own, or one of root's that
// nobody else may write.
bool MayMakeFolderIn(const QString& folder)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return (status.st_uid == ::geteuid() && status.st_uid != 0) || (status.st_uid == 0 && (status.st_mode & 022) == 0);
}

} // namespace

bool MakeFolderPath(const QString& path, mode_t mode)
{
    const QString folder = QDir::cleanPath(path);
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (!QDir::isAbsolutePath(folder) || parent == folder || folder == QDir::cleanPath(qEnvironmentVariable("HOME")) ||
        !MakeFolderPath(parent) || !MayMakeFolderIn(parent))
        return false;
    ::mkdir(QFile::encodeName(folder).constData(), mode);
    return QFileInfo(folder).isDir();
}

QString GetCommonDataFolder()
{
    const QStringList entries = qEnvironmentVariable("XDG_DATA_DIRS").split(':', Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QString folder = AbsoluteOrEmpty(entry);
        if (!folder.isEmpty())
            return folder;
    }
    return QStringLiteral("/usr/local/share");
}

QString GetUserDataFolder()
{
    QString folder = AbsoluteOrEmpty(qEnvironmentVariable("XDG_DATA_HOME"));
    if (folder.isEmpty()) {
        const QString home = AbsoluteOrEmpty(qEnvironmentVariable("HOME"));
        if (home.isEmpty())
            return QString();
        folder = home + QStringLiteral("/.local/share");
    }
    return QDir().mkpath(folder) ? folder : QString();
}

QString GetMachineConfigFolder()
{
    const QStringList entries = qEnvironmentVariable("XDG_CONFIG_DIRS").split(':', Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QString folder = AbsoluteOrEmpty(entry);
        if (!folder.isEmpty())
            return folder;
    }
    return QStringLiteral("/etc/xdg");
}

QString GetProgramFilesFolder()
{
    const QString folder = AbsoluteOrEmpty(qEnvironmentVariable("QUILLMARK_OPT_DIR"));
    return folder.isEmpty() ? QStringLiteral("/opt") : folder;
}

QString GetNativeProgramFilesFolder()
{
    return IsWindows64Bit() ? GetProgramFilesFolder() : QString();
}

QString GetCommonAppDataFolder()
{
    return GetCommonDataFolder();
}

QString GetAppDataFolder()
{
    return GetUserDataFolder();
}

QString GetTempFolder()
{
    const QString folder = QDir::tempPath();
    return folder.endsWith('/') ? folder : folder + '/';
}

bool IsWindows64Bit()
{
    return is64BitSystem;
}

void SetWindows64BitForTesting(bool is64Bit)
{
    is64BitSystem = is64Bit;
}

QStringList InstallRoots()
{
    const QString makerFolder = '/' + ProductNames::Maker();
    return {GetProgramFilesFolder() + makerFolder, GetCommonDataFolder() + makerFolder};
}

bool CanChangeSystemFolders()
{
    for (const QString& root : InstallRoots()) {
        const QString existing = NearestExisting(root);
        if (!QFileInfo(existing).isDir() || ::access(QFile::encodeName(existing).constData(), W_OK | X_OK) != 0)
            return false;
    }
    return true;
}
