#include "installer/gui/InstallerMain.h"

#include "installer/InstallModel.h"
#include "installer/InstallModelController.h"
#include "installer/InstallStateControllerImpl.h"
#include "installer/InstallerStrings.h"
#include "installer/gui/CMainWnd.h"
#include "installer/gui/MessageLoop.h"
#include "system/Resources.h"

#include <QApplication>

int InstallerMain()
{
    SetResourceStringTable(InstallerStringTable());
    // The loop ends on the wizard's end or a closed window, and never under a running installation.
    QApplication::setQuitOnLastWindowClosed(false);

    InstallModel model;
    InstallStateControllerImpl stateController;
    InstallModelController modelController(model, stateController);
    model.AddListener(&modelController);
    stateController.AddListener(&modelController);
    MessageLoop messageLoop;
    CMainWnd window(messageLoop, model, stateController);
    window.show();
    messageLoop.Run();
    return 0;
}
