#include "app/ApplicationMain.h"
#include "gui/DesktopOpener.h"
#include "gui/ScriptedPrompts.h"
#include "system/EnvironmentFile.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/RootEnvironment.h"

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    ScriptedPrompts::SetFileOpener(OpenEnvironmentFile);
    DesktopOpener::SetUserOpener(OpenAsUserWhoElevated);
    UseFilterDialogs();
    return RunApplication(argc, argv);
}
