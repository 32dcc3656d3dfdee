#pragma once

#include <QString>

// The records and names that the install and the uninstall share.

// The product that the installer installs.
inline const QString InstalledProduct = QStringLiteral("Velarix 3");

// The user key of a product's installation records: "Software\Quillmark\<product>\installation".
QString ProductInstallationKey(const QString& product);

// The value of ProductInstallationKey that names the standalone program's folder.
inline const QString StandalonePathValue = QStringLiteral("StandalonePath64");

// The machine key listing, per product, the router's folder.
inline const QString SortwickComponentKey = QStringLiteral("Software\\Quillmark\\Shared Components\\Sortwick");

// The machine key holding the uninstall entries, and a product's entry below it.
inline const QString UninstallKey = QStringLiteral("Software\\Quillmark\\Uninstall");
QString UninstallEntryName(const QString& product);
