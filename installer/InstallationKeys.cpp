#include "installer/InstallationKeys.h"

QString ProductInstallationKey(const QString& product)
{
    return QStringLiteral("Software\\Quillmark\\") + product + QStringLiteral("\\installation");
}

QString UninstallEntryName(const QString& product)
{
    return QStringLiteral("Quillmark ") + product;
}
