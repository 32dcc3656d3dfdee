#include "installer/UninstallProcedure.h"

#include "installer/InstallManifest.h"
#include "installer/InstallationKeys.h"
#include "installer/ProductDesktopEntry.h"
#include "system/ErrorCodes.h"
#include "system/FileDeletion.h"
#include "system/Folders.h"
#include "system/Registry.h"

#include <QFile>

#include <cstdio>

namespace {

void Report(const char* step, int result)
{
    if (result != 0)
        std::fprintf(stderr, "%s: error %d\n", step, result);
}

// A name that stands for one file-name component and one key name.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") && !name.contains('/') &&
           !name.contains('\\') && !name.contains(QChar(0));
}

// Deletes a folder named by a record only when the installer created it.
int DeleteRecordedTree(const QString& folder, const InstallManifest& manifest)
{
    if (!manifest.ListsFolder(folder)) {
        std::fprintf(stderr, "%s was not created by the installer and stays\n", QFile::encodeName(folder).constData());
        return ErrorAccessDenied;
    }
    return DeleteFolderTree(folder);
}

// Deletes the manual by a plain delete, which keeps it while it is read-only, and empties the
// factory setting folders.
int RemoveManualAndSettings(const QString& product, const InstallManifest& manifest)
{
    const QString folder = GetCommonAppDataFolder() + QStringLiteral("/Quillmark/") + product;
    if (!manifest.HoldsEntriesIn(folder))
        return ErrorNotFound;
    DeleteFilesByPattern(QStringLiteral("*.pdf"), folder);
    ClearSettingFolders(folder);
    return 0;
}

// Deletes the standalone program's folder; its record stays.
int RemoveStandalone(const QString& product, const InstallManifest& manifest)
{
    const QString folder =
        ReadRegistryValue(RegistryRoot::CurrentUser, ProductInstallationKey(product), StandalonePathValue);
    if (folder.isEmpty())
        return ErrorNotFound;
    return DeleteRecordedTree(folder, manifest);
}

// Deletes the router's folder when no other product lists it, and the product's value.
int RemoveSortwick(const QString& product, const InstallManifest& manifest)
{
    const QStringList values = EnumerateValueNames(RegistryRoot::LocalMachine, SortwickComponentKey);
    int result = 0;
    if (values == QStringList {product}) {
        result =
            DeleteRecordedTree(ReadRegistryValue(RegistryRoot::LocalMachine, SortwickComponentKey, product), manifest);
        DeleteRegistryTree(SortwickComponentKey, QString(), RegistryRoot::LocalMachine);
    }
    DeleteRegistryValue(SortwickComponentKey, product, RegistryRoot::LocalMachine);
    return result;
}

// Deletes the files listed as the product's shortcuts that the installer wrote.
int RemoveShortcuts(const QString& product, const InstallManifest& manifest)
{
    const QString key = ProductInstallationKey(product) + QStringLiteral("\\shortcuts");
    for (const QString& name : EnumerateValueNames(RegistryRoot::CurrentUser, key)) {
        const QString path = ReadRegistryValue(RegistryRoot::CurrentUser, key, name);
        if (manifest.ListsFile(path))
            DeleteSingleFile(path);
    }
    return 0;
}

} // namespace

void UninstallProduct(const QString& productName)
{
    InstallManifest manifest(productName);
    if (!IsPlainName(productName) || !manifest.Load()) {
        std::fprintf(stderr, "%s is not installed\n", productName.toLocal8Bit().constData());
        return;
    }
    Report("Removing the manual and the factory settings", RemoveManualAndSettings(productName, manifest));
    Report("Removing the program", RemoveStandalone(productName, manifest));
    Report("Removing Sortwick", RemoveSortwick(productName, manifest));
    RemoveProductDesktopEntry(manifest);
    Report("Removing the shortcuts", RemoveShortcuts(productName, manifest));
    Report("Removing the uninstall entry",
           DeleteRegistryTree(UninstallKey, UninstallEntryName(productName), RegistryRoot::LocalMachine));
    manifest.Remove();
}
