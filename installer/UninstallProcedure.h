#pragma once

#include <QString>

// Removes what the installer placed for the product (e.g. "Velarix 3"): the factory settings,
// the standalone program, the router while no other product lists it, the desktop entry and the
// uninstall entry. The manual and the setting-file association stay.
void UninstallProduct(const QString& productName);
