#include "installer/InstallationKeys.h"

#include "system/Folders.h"

#include <QStringList>

QString ProductInstallationKey(const QString& product)
{
    return QStringLiteral("Software\\Quillmark\\") + product + QStringLiteral("\\installation");
}

QString UninstallEntryName(const QString& product)
{
    return QStringLiteral("Quillmark ") + product;
}

QString MachineRecordsFile(const QString& key)
{
    const QStringList parts = key.split('\\', Qt::SkipEmptyParts);
    return GetMachineConfigFolder() + '/' + parts.value(1) + '/' + parts.value(2) + QStringLiteral(".conf");
}

QString ProductProgramFolder(const QString& product)
{
    return GetProgramFilesFolder() + QStringLiteral("/Quillmark/") + product;
}

QString ProductDataFolder(const QString& product)
{
    return GetCommonAppDataFolder() + QStringLiteral("/Quillmark/") + product;
}

QString SortwickFolder()
{
    return GetProgramFilesFolder() + QStringLiteral("/Quillmark/Sortwick");
}
