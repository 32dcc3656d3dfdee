// sortwick: routes an opened setting file into its product's settings folder, or registers the
// setting-file type when started without one. Ends with 0, or with 1 when every user may write
// one of the system's folders, which stops the registration before anything is placed.
#include "gui/WidgetStart.h"
#include "router/SortwickApp.h"
#include "router/SortwickStrings.h"
#include "system/EnvironmentFile.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/Resources.h"
#include "system/RootEnvironment.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    PrepareWidgets(OpenEnvironmentFile, OpenAsUserWhoElevated);
    QApplication application(argc, argv);
    SetResourceStringTable(SortwickStringTable(IsJapaneseInterface()));
    QApplication::setApplicationName(LoadResourceString(StringTitle));
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/sortwick_%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    return SortwickApp().InitInstance(QApplication::arguments().mid(1));
}
