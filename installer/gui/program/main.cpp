// velarix3-installer: the installation wizard of Quillmark Velarix 3. Ends with 0, or with 1 when
// every user may write one of the system's folders: a box names it, and nothing is placed.
#include "gui/UserPrompts.h"
#include "gui/WidgetStart.h"
#include "identity/ProductNames.h"
#include "installer/gui/InstallerMain.h"
#include "system/EnvironmentFile.h"
#include "system/Folders.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/RootEnvironment.h"

#include <QApplication>

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    PrepareWidgets(OpenEnvironmentFile, OpenAsUserWhoElevated);
    QApplication application(argc, argv);
    if (const QString unsafe = WhySystemFoldersAreUnsafe(); !unsafe.isEmpty()) {
        UserPrompts::Current().ShowBox(nullptr, ProductNames::MakerAndProduct(), unsafe, QMessageBox::Critical,
                                       QMessageBox::Ok, QMessageBox::NoButton);
        return 1;
    }
    return InstallerMain();
}
