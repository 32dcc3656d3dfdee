// velarix3-installer: the installation wizard of Quillmark Velarix 3. Ends with 0 in every case.
#include "installer/gui/InstallerMain.h"
#include "system/EnvironmentFolders.h"

#include <QApplication>

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    QApplication application(argc, argv);
    return InstallerMain();
}
