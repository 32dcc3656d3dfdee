#include "router/RememberedFolder.h"

#include "identity/ProductNames.h"
#include "system/Registry.h"

namespace {

const QString Key =
    QStringLiteral("Software\\") + ProductNames::Maker() + '\\' + ProductNames::Router() + QStringLiteral("\\1.0");
const QString ValueName = QStringLiteral("Glimmerbox 4000 Folder");

} // namespace

bool ReadRememberedFolder(QString* folder)
{
    *folder = ReadRegistryValue(RegistryRoot::CurrentUser, Key, ValueName);
    return !folder->isEmpty();
}

void WriteRememberedFolder(const QString& folder)
{
    WriteRegistryString(Key, ValueName, RegistryRoot::CurrentUser, folder);
}
