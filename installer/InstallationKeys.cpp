#include "installer/InstallationKeys.h"

#include "system/Folders.h"

#include <QStandardPaths>
#include <QStringList>

namespace {

// "<base>/<maker>/<name>.conf" for the key "Software\<maker>\<name>[\...]".
QString KeyFile(const QString& base, const QString& key)
{
    const QStringList parts = key.split('\\', Qt::SkipEmptyParts);
    return base + '/' + parts.value(1) + '/' + parts.value(2) + QStringLiteral(".conf");
}

} // namespace

QString ProductInstallationKey(const QString& product)
{
    return QStringLiteral("Software\\") + ProductNames::Maker() + '\\' + product + QStringLiteral("\\installation");
}

QString UninstallEntryName(const QString& product)
{
    return ProductNames::Maker() + ' ' + product;
}

QString MachineRecordsFile(const QString& key)
{
    return KeyFile(GetMachineConfigFolder(), key);
}

QString UserRecordsFile(const QString& key)
{
    return KeyFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), key);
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
