#pragma once

#include <QString>

// Removes what the installer placed for the product (e.g. "Velarix 3"), as far as the install
// manifest lists it: the factory settings and other setting and image files in the sub-folders of
// the factory folder, "*.pdf" files there except read-only ones (the manual), the standalone
// program's folder, the router's folder while no other product lists it and with it its desktop
// entry and default-application line, the desktop entry, the uninstall entry, records files left
// empty and the created folders left empty. The setting-file type stays. Returns 0 (also for a
// product that is not installed), or 5 when the records or the install manifest cannot be read:
// then nothing is removed and the file and the reason are said on stderr.
int UninstallProduct(const QString& productName);

// What the user is told when UninstallProduct returned the error: that nothing was removed, and why.
QString NothingRemovedText(const QString& productName, int error);
