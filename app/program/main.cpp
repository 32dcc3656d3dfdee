#include "app/ApplicationMain.h"
#include "gui/ScriptedPrompts.h"
#include "system/EnvironmentFile.h"
#include "system/RootEnvironment.h"

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    ScriptedPrompts::SetFileOpener(OpenEnvironmentFile);
    UseFilterDialogs();
    return RunApplication(argc, argv);
}
