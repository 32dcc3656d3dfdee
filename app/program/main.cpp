#include "app/ApplicationMain.h"
#include "system/EnvironmentFolders.h"

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    UseFilterDialogs();
    return RunApplication(argc, argv);
}
