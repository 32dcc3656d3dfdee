#include "installer/UninstallProcedure.h"

#include "installer/InstallManifest.h"
#include "installer/InstallationKeys.h"
#include "installer/InstalledLocation.h"
#include "installer/ProductDesktopEntry.h"
#include "system/ErrorCodes.h"
#include "system/FileDeletion.h"
#include "system/FileTypeAssociation.h"
#include "system/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

void Report(const char* step, int result)
{
    if (result != 0)
        std::fprintf(stderr, "%s: error %d\n", step, result);
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A name that stands for one file-name component and one key name.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains('/') &&
           !name.contains('\\') && !name.contains(QChar(0));
}

// Deletes the folder a record names only when, links resolved, it is the folder the install uses
// for it and the installer created that folder; otherwise names the record and leaves the folder.
int DeleteRecordedFolder(const QString& recorded, const QString& installedFolder, const InstallManifest& manifest)
{
    if (!QFileInfo::exists(recorded))
        return ErrorFileNotFound;
    if (InstalledLocation(recorded) != QDir::cleanPath(installedFolder) || !manifest.ListsFolder(installedFolder)) {
        std::fprintf(stderr, "The record names %s, which is not a folder the installer created; it stays\n",
                     Native(recorded).constData());
        return ErrorAccessDenied;
    }
    return DeleteFolderTree(installedFolder);
}

// Deletes the manual by a plain delete, which keeps it while it is read-only, and empties the
// factory setting folders: only in the real folder that the manifest lists as created or as
// holding what the installer placed, never through a link.
int RemoveManualAndSettings(const QString& product, const InstallManifest& manifest)
{
    const QString folder = ProductDataFolder(product);
    if (!QFileInfo::exists(folder))
        return ErrorNotFound;
    if (!IsRealFolder(folder) || !manifest.HoldsEntriesIn(folder)) {
        std::fprintf(stderr, "%s is not the folder the installer filled; it stays\n", Native(folder).constData());
        return ErrorAccessDenied;
    }
    DeleteFilesByPattern(QStringLiteral("*.pdf"), folder);
    ClearSettingFolders(folder);
    return 0;
}

// Deletes the standalone program's folder; its record stays.
int RemoveStandalone(const QString& product, const InstallManifest& manifest)
{
    const std::optional<QString> folder =
        ReadRegistryValue(RegistryRoot::CurrentUser, ProductInstallationKey(product), StandalonePathValue);
    if (!folder)
        return ErrorAccessDenied;
    if (folder->isEmpty())
        return ErrorNotFound;
    return DeleteRecordedFolder(*folder, ProductProgramFolder(product), manifest);
}

// Deletes the machine records file of the key when the uninstall left it empty (0 bytes).
void RemoveEmptiedRecordsFile(const QString& key)
{
    const QString file = MachineRecordsFile(key);
    const QFileInfo info(file);
    if (info.isFile() && !info.isSymLink() && info.size() == 0)
        QFile::remove(file);
}

// Deletes the router's folder when no other product lists it, and with the folder the desktop
// entry that starts it; then the product's value. 5, with nothing changed, when the record cannot
// be read.
int RemoveSortwick(const QString& product, const InstallManifest& manifest)
{
    const std::optional<QStringList> values = EnumerateValueNames(RegistryRoot::LocalMachine, SortwickComponentKey);
    if (!values)
        return ErrorAccessDenied;
    if (!values->contains(product))
        return 0;
    int result = 0;
    if (*values == QStringList {product}) {
        const std::optional<QString> folder =
            ReadRegistryValue(RegistryRoot::LocalMachine, SortwickComponentKey, product);
        if (!folder)
            return ErrorAccessDenied;
        result = DeleteRecordedFolder(*folder, SortwickFolder(), manifest);
        if (!QFileInfo::exists(SortwickFolder()) && !FileTypeAssociation::RemoveProgram())
            std::fprintf(stderr, "The router's desktop entry could not be removed completely\n");
        DeleteRegistryTree(SortwickComponentKey, QString(), RegistryRoot::LocalMachine);
    }
    DeleteRegistryValue(SortwickComponentKey, product, RegistryRoot::LocalMachine);
    RemoveEmptiedRecordsFile(SortwickComponentKey);
    return result;
}

// True when the manifest lists the file and, links resolved, it lies directly in the folder of
// the desktop entries, named without a ".." component.
bool IsInstalledShortcut(const QString& path, const InstallManifest& manifest)
{
    const QString folder = QDir::cleanPath(DesktopEntryFolder());
    return QDir::isAbsolutePath(path) && !path.split('/').contains(QStringLiteral("..")) && manifest.ListsFile(path) &&
           QFileInfo(QDir::cleanPath(path)).path() == folder && QFileInfo(InstalledLocation(path)).path() == folder;
}

// Deletes the files listed as the product's shortcuts that the installer wrote as desktop entries;
// any other is named and stays. 5 when the list or an entry of it cannot be read.
int RemoveShortcuts(const QString& product, const InstallManifest& manifest)
{
    const QString key = ProductInstallationKey(product) + QStringLiteral("\\shortcuts");
    const std::optional<QStringList> names = EnumerateValueNames(RegistryRoot::CurrentUser, key);
    if (!names)
        return ErrorAccessDenied;
    int result = 0;
    for (const QString& name : *names) {
        const std::optional<QString> path = ReadRegistryValue(RegistryRoot::CurrentUser, key, name);
        if (!path)
            result = ErrorAccessDenied;
        else if (IsInstalledShortcut(*path, manifest))
            DeleteSingleFile(*path);
        else
            std::fprintf(stderr, "The shortcut %s is not a desktop entry the installer wrote; it stays\n",
                         Native(*path).constData());
    }
    return result;
}

int RemoveUninstallEntry(const QString& product)
{
    const int result = DeleteRegistryTree(UninstallKey, UninstallEntryName(product), RegistryRoot::LocalMachine);
    if (result == 0)
        RemoveEmptiedRecordsFile(UninstallKey);
    return result;
}

// True when the records the uninstall goes by can be read: without them it cannot tell what to
// remove, and removing the rest would drop the manifest that a later run needs for it.
bool RecordsReadable(const QString& product)
{
    return ReadRegistryValue(RegistryRoot::CurrentUser, ProductInstallationKey(product), StandalonePathValue) &&
           EnumerateValueNames(RegistryRoot::LocalMachine, SortwickComponentKey);
}

// Removes the folders the installer created that are empty now, inner ones first; a folder
// reached through a link stays.
void RemoveEmptyFolders(const InstallManifest& manifest)
{
    QStringList folders = manifest.ListedFolders();
    std::sort(folders.begin(), folders.end(), std::greater<>());
    for (const QString& folder : folders) {
        if (IsRealFolder(folder))
            ::rmdir(Native(folder).constData()); // only when empty
    }
}

} // namespace

int UninstallProduct(const QString& productName)
{
    InstallManifest manifest(productName);
    const InstallManifest::Reading manifestRead =
        IsPlainName(productName) ? manifest.Load() : InstallManifest::Reading::Missing;
    if (manifestRead == InstallManifest::Reading::Missing) {
        std::fprintf(stderr, "%s is not installed\n", productName.toLocal8Bit().constData());
        return 0;
    }
    if (manifestRead == InstallManifest::Reading::Unreadable || !RecordsReadable(productName)) {
        Report("Reading the records; nothing is removed", ErrorAccessDenied);
        return ErrorAccessDenied;
    }
    Report("Removing the manual and the factory settings", RemoveManualAndSettings(productName, manifest));
    Report("Removing the program", RemoveStandalone(productName, manifest));
    Report("Removing Sortwick", RemoveSortwick(productName, manifest));
    RemoveProductDesktopEntry(manifest);
    Report("Removing the shortcuts", RemoveShortcuts(productName, manifest));
    Report("Removing the uninstall entry", RemoveUninstallEntry(productName));
    RemoveEmptyFolders(manifest);
    manifest.Remove();
    return 0;
}

QString NothingRemovedText(const QString& productName, int error)
{
    return QStringLiteral("%1 was not uninstalled: its records cannot be read (error %2), so nothing was removed.")
        .arg(productName)
        .arg(error);
}
