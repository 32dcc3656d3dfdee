#include "app/ApplicationMain.h"
#include "gui/WidgetStart.h"
#include "system/EnvironmentFile.h"
#include "system/RootEnvironment.h"

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    PrepareWidgets(OpenEnvironmentFile);
    UseFilterDialogs();
    return RunApplication(argc, argv);
}
