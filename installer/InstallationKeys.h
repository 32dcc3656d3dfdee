#pragma once

#include "identity/ProductNames.h"

#include <QString>

// The records, names and folders that the install and the uninstall share.

// The product that the installer installs.
inline const QString InstalledProduct = ProductNames::Product();

// The user key of a product's installation records: "Software\Quillmark\<product>\installation".
QString ProductInstallationKey(const QString& product);

// The value of ProductInstallationKey that names the standalone program's folder.
inline const QString StandalonePathValue = QStringLiteral("StandalonePath64");

// The machine key listing, per product, the router's folder.
inline const QString SortwickComponentKey = QStringLiteral("Software\\") + ProductNames::Maker() +
                                            QStringLiteral("\\Shared Components\\") + ProductNames::Router();

// The machine key holding the uninstall entries, and a product's entry below it.
inline const QString UninstallKey =
    QStringLiteral("Software\\") + ProductNames::Maker() + QStringLiteral("\\Uninstall");
QString UninstallEntryName(const QString& product);

// The file of a machine key "Software\<maker>\<name>[\...]" as the records store keeps it:
// "<system configuration folder>/<maker>/<name>.conf".
QString MachineRecordsFile(const QString& key);

// The file of a user key, the same way below the user's configuration folder.
QString UserRecordsFile(const QString& key);

// The folder of a product's program and uninstaller: "<program folder>/Quillmark/<product>".
QString ProductProgramFolder(const QString& product);

// The folder of a product's factory settings and manual: "<system data folder>/Quillmark/<product>".
QString ProductDataFolder(const QString& product);

// The router's folder: "<program folder>/Quillmark/Sortwick".
QString SortwickFolder();
