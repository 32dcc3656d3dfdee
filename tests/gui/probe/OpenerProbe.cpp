// velarix-opener-probe <address>: opens the address as the programs do, with the opener for the
// user who elevated handed over, and ends at once: with 0 when it was opened, else 1.
#include "gui/DesktopOpener.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/RootEnvironment.h"

#include <QGuiApplication>
#include <QUrl>

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    DesktopOpener::SetUserOpener(OpenAsUserWhoElevated);
    QGuiApplication application(argc, argv);
    return argc == 2 && DesktopOpener::Open(QUrl(QString::fromLocal8Bit(argv[1]))) ? 0 : 1;
}
