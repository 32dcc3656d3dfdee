// quillmark-velarix3-uninstaller "<product>": asks whether to uninstall the product, removes it
// and says in a box how that ended. Ends with 255 without a product, 220 without the rights to
// change the system folders or where every user may write one of them (the box names it), 5 when a records file or the install manifest cannot be read (nothing
// is removed then, and the box names the file), the code of the first failure when something could
// not be removed or changed (the box names each; the manifest keeps listing what is left, so that a
// later run finishes the job), else 0 (also for a product that is not installed, which the box says).
#include "gui/UserPrompts.h"
#include "gui/WidgetStart.h"
#include "installer/UninstallProcedure.h"
#include "system/EnvironmentFile.h"
#include "system/Folders.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/RootEnvironment.h"

#include <QApplication>

namespace {

constexpr int ExitNoProduct = 255;
constexpr int ExitNotAdministrator = 220;
const QString UninstallCaption = QStringLiteral("Uninstall");

// True when this process may change the folders that the installer writes to.
bool CheckAdministrator()
{
    return CanChangeSystemFolders();
}

QMessageBox::StandardButton ShowBox(const QString& caption, const QString& text, QMessageBox::Icon icon,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    return UserPrompts::Current().ShowBox(nullptr, caption, text, icon, buttons, QMessageBox::NoButton);
}

} // namespace

int main(int argc, char** argv)
{
    KeepRootInItsOwnFolders();
    PrepareWidgets(OpenEnvironmentFile, OpenAsUserWhoElevated);
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        ShowBox(QStringLiteral("Coming Soon!"),
                QStringLiteral("Coming Soon! The ability to double click and choose which product to uninstall!"),
                QMessageBox::Information);
        return ExitNoProduct;
    }
    if (const QString unsafe = WhySystemFoldersAreUnsafe(); !unsafe.isEmpty()) {
        ShowBox(UninstallCaption, unsafe, QMessageBox::Critical);
        return ExitNotAdministrator;
    }
    if (!CheckAdministrator()) {
        ShowBox(UninstallCaption,
                QStringLiteral("Uninstall cannot proceed unless an Administrator is logged on. Please log on as an "
                               "Administrator and try again"),
                QMessageBox::Critical);
        return ExitNotAdministrator;
    }
    const QString product = arguments.at(1);
    if (ShowBox(UninstallCaption, QStringLiteral("Are you sure you want to uninstall %1?").arg(product),
                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        const UninstallResult result = UninstallProduct(product);
        if (result.GetOutcome() == UninstallResult::Outcome::Removed)
            ShowBox(UninstallCaption, QStringLiteral("Uninstall Complete"), QMessageBox::Information);
        else
            ShowBox(UninstallCaption, result.Text(product),
                    result.ExitCode() == 0 ? QMessageBox::Information : QMessageBox::Critical);
        return result.ExitCode();
    }
    return 0;
}
