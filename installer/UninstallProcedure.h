#pragma once

#include "installer/UninstallResult.h"

#include <QString>

// Removes what the installer placed for the product (e.g. "Velarix 3"), as far as the install
// manifest lists it, whether or not a record names it: the program's folder, the factory settings
// and other setting and image files in the sub-folders of the factory folder, "*.pdf" files there
// except read-only ones (the manual), the router's folder while no other product lists it and with
// it its desktop entry and default-application line, the desktop entry, the uninstall entry,
// records files left empty and the created folders left empty. The setting-file type stays.
// Before it removes anything it reads every records file it goes by or changes and the manifest;
// one that cannot be read ends it with nothing removed. A failure after that keeps the uninstall
// entry and the program's folder with the uninstaller, and the manifest then keeps listing every
// entry still there, so that a later run finishes the job. A failure once the entry or the
// uninstaller is gone (in the program folder's delete, the empty folders' or the manifest's
// removal) names what is left, the manifest among it, to be removed by hand.
UninstallResult UninstallProduct(const QString& productName);
