/*
 * Reads and writes one string value in the current user's registry, under a fixed key built from
 * the product names.
 */
#include "router/RememberedFolder.h"

#include "identity/ProductNames.h"
#include "system/ErrorCodes.h"
#include "system/Registry.h"

#include <cstdio>
#include <optional>

namespace {

const QString Key =
    QStringLiteral("Software\\") + ProductNames::Maker() + '\\' + ProductNames::Router() + QStringLiteral("\\1.0");
const QString ValueName = QStringLiteral("Glimmerbox 4000 Folder");

} // namespace

bool ReadRememberedFolder(QString* folder)
{
    const std::optional<QString> value = ReadRegistryValue(RegistryRoot::CurrentUser, Key, ValueName);
    // Every failed read is reported with ErrorAccessDenied as its code.
    if (!value)
        std::fprintf(stderr, "The remembered folder could not be read (error %d)\n", ErrorAccessDenied);
    *folder = value.value_or(QString());
    // A value that exists but is empty counts as none.
    return !folder->isEmpty();
}

void WriteRememberedFolder(const QString& folder)
{
    WriteRegistryString(Key, ValueName, RegistryRoot::CurrentUser, folder);
}
