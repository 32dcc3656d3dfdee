/*
 * Builds record keys, entry names and folders from the maker's name and a product name, so the
 * install and the uninstall compute identical strings. Record files come from RegistryKeyFile for
 * the machine or the user root.
 */
#include "installer/InstallationKeys.h"

#include "system/Folders.h"
#include "system/Registry.h"

#include <QStringList>

QString ProductInstallationKey(const QString& product)
{
    return QStringLiteral("Software\\") + ProductNames::Maker() + '\\' + product + QStringLiteral("\\installation");
}

QString UninstallEntryName(const QString& product)
{
    // The maker's name and the product name joined by one space; the uninstall entry also uses it
    // as its display name.
    return ProductNames::Maker() + ' ' + product;
}

QString MachineRecordsFile(const QString& key)
{
    return RegistryKeyFile(RegistryRoot::LocalMachine, key);
}

QString UserRecordsFile(const QString& key)
{
    return RegistryKeyFile(RegistryRoot::CurrentUser, key);
}

QString ProductProgramFolder(const QString& product)
{
    return GetProgramFilesFolder() + '/' + ProductNames::Maker() + '/' + product;
}

QString ProductDataFolder(const QString& product)
{
    return GetCommonAppDataFolder() + '/' + ProductNames::Maker() + '/' + product;
}

QString SortwickFolder()
{
    return GetProgramFilesFolder() + '/' + ProductNames::Maker() + '/' + ProductNames::Router();
}
