// velarix3-installer: the installation wizard of Quillmark Velarix 3. Ends with 0 in every case.
#include "gui/ScriptedPrompts.h"
#include "installer/gui/InstallerMain.h"
#include "system/EnvironmentFile.h"
#include "system/EnvironmentFolders.h"

#include <QApplication>

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    ScriptedPrompts::SetFileOpener(OpenEnvironmentFile);
    QApplication application(argc, argv);
    return InstallerMain();
}
