/*
 * Keeps root in its own folders, prepares widgets with the environment-file and elevated-user
 * openers, selects filter dialogs and then runs the application.
 */
#include "app/ApplicationMain.h"
#include "gui/WidgetStart.h"
#include "system/EnvironmentFile.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/RootEnvironment.h"

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    PrepareWidgets(OpenEnvironmentFile, OpenAsUserWhoElevated);
    UseFilterDialogs();
    return RunApplication(argc, argv);
}
