#include "system/Folders.h"

#include "identity/ProductNames.h"
#include "system/EnvironmentFolders.h"
#include "system/OpenUninterrupted.h"
#include "system/SystemModes.h"
#include "system/TrustedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is64BitSystem = true;

// The nearest folder of path or of its ancestors that exists as any kind of entry.
QString NearestExisting(QString path)
{
    while (!QFileInfo::exists(path) && path != QStringLiteral("/"))
        path = QFileInfo(path).path();
    return path;
}

// Makes the folder inside a parent that the rule trusts and judges it again through its own
// descriptor: someone else may have made it first where others may make entries (a sticky folder).
// Root makes no folder that others could write; one it makes where the system's modes hold
// (GetsSystemsModes) gets the mode less the group's and the others' right to write whatever the
// umask, keeping the set-group-ID bit it took from its parent, as the system's package tools make
// theirs.
bool MakeOneFolder(const QString& folder, mode_t mode)
{
    const QByteArray name = QFile::encodeName(folder);
    const bool made = ::mkdir(name.constData(), ::geteuid() == 0 ? mode & ~mode_t {022} : mode) == 0;
    const int descriptor = OpenUninterrupted(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    struct stat status
    {
    };
    bool trusted = ::fstat(descriptor, &status) == 0 && status.st_uid == ::geteuid() && IsTrustedEntry(status);
    if (trusted && made && GetsSystemsModes(folder))
        trusted = ::fchmod(descriptor, (status.st_mode & S_ISGID) | (mode & SystemsFolderMode)) == 0;
    ::close(descriptor);
    return trusted;
}

} // namespace

bool MakeFolderPath(const QString& path, mode_t mode)
{
    const QString folder = QDir::cleanPath(path);
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (!QDir::isAbsolutePath(folder) || parent == folder || folder == EnvironmentFolder("HOME") ||
        !MakeFolderPath(parent) || !IsTrustedFolder(parent))
        return false;
    return MakeOneFolder(folder, mode);
}

bool MakeFolderToWriteIn(const QString& path, mode_t mode)
{
    return MakeFolderPath(path, mode) && IsTrustedFolder(path);
}

bool GetsSystemsModes(const QString& path)
{
    return ::geteuid() == 0 && !SystemFolderOf(path).isEmpty();
}

QString GetCommonDataFolder()
{
    const QStringList entries = EnvironmentFolderList("XDG_DATA_DIRS");
    const QString productFolder = '/' + ProductNames::Maker() + '/' + ProductNames::Product();
    for (const QString& entry : entries) {
        if (QFileInfo(entry + productFolder).isDir())
            return entry;
    }
    return entries.value(0);
}

QString GetSystemDataFolder()
{
    return EnvironmentFolder("QUILLMARK_SYSTEM_DATA_DIR");
}

QString GetSystemConfigFolder()
{
    return EnvironmentFolder("QUILLMARK_SYSTEM_CONFIG_DIR");
}

QString GetUserDataFolder()
{
    const QString folder = EnvironmentFolder("XDG_DATA_HOME");
    return !folder.isEmpty() && MakeFolderPath(folder) ? folder : QString();
}

QString GetProgramFilesFolder()
{
    return EnvironmentFolder("QUILLMARK_OPT_DIR");
}

QString GetNativeProgramFilesFolder()
{
    return IsWindows64Bit() ? GetProgramFilesFolder() : QString();
}

QString GetCommonAppDataFolder()
{
    return GetSystemDataFolder();
}

QString GetAppDataFolder()
{
    return GetUserDataFolder();
}

QString GetTempFolder()
{
    const QString folder = EnvironmentFolder("TMPDIR");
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
    return {GetProgramFilesFolder() + makerFolder, GetSystemDataFolder() + makerFolder};
}

QString WhySystemFoldersAreUnsafe()
{
    for (const QString& folder : {GetProgramFilesFolder(), GetSystemDataFolder(), GetSystemConfigFolder()}) {
        if (const QString why = WhyFolderIsNotTrusted(folder); !why.isEmpty())
            return QStringLiteral("Nothing was changed: %1. Only root and the system's group may write the system's "
                                  "folders; once that holds again, try again.")
                .arg(why);
    }
    return {};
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
