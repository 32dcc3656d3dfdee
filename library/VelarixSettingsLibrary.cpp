/*
 * Supplies the filter dialog's settings services. Trees and the notifier are created without a
 * parent and then given the one passed in. Preferences and the about box run as modal dialogs
 * through UserPrompts, while the silent import runs the preferences dialog's update without
 * showing it. Both preference paths connect newUserSettingsAdded to the user tree's PopulateList,
 * so imported settings are listed at once.
 */
#include "library/VelarixSettingsLibrary.h"

#include "gui/UserPrompts.h"
#include "library/AboutBox.h"
#include "library/NewsloftWidget.h"
#include "library/PreferencesDialog.h"
#include "library/SettingsTreeWidget.h"

namespace {

// Settings imported by the dialog are listed in the user tree at once.
void ListImportsIn(PreferencesDialog& dialog, SettingsTreeBase* userTree)
{
    // With no user tree, imports are still made but not listed.
    if (userTree)
        QObject::connect(&dialog, &PreferencesDialog::newUserSettingsAdded, userTree, &SettingsTreeBase::PopulateList);
}

} // namespace

VelarixSettingsLibrary::VelarixSettingsLibrary(int productNumber, const QString& productVersion,
                                               const QString& legalNotice)
    : productNumber(productNumber)
    , productVersion(productVersion)
    , legalNotice(legalNotice)
{
}

bool VelarixSettingsLibrary::Offers(Service) const
{
    // Every service is offered.
    return true;
}

SettingsTreeBase* VelarixSettingsLibrary::MakeTree(GeneralFilter& run, int isUser, QWidget* parent)
{
    auto* tree = new SettingsTreeWidget(run, isUser);
    tree->setParent(parent);
    return tree;
}

MessageNotifierBase* VelarixSettingsLibrary::MakeNotifier(QWidget* parent)
{
    auto* notifier = new NewsloftWidget(productNumber);
    notifier->setParent(parent);
    return notifier;
}

void VelarixSettingsLibrary::RunPreferences(GeneralFilter& run, QWidget* parent, SettingsTreeBase* userTree)
{
    PreferencesDialog dialog(run, parent);
    ListImportsIn(dialog, userTree);
    UserPrompts::Current().RunDialog(dialog);
}

void VelarixSettingsLibrary::RunSilentImport(GeneralFilter& run, SettingsTreeBase* userTree)
{
    // This dialog has no parent and is never shown; only its update runs.
    PreferencesDialog dialog(run);
    ListImportsIn(dialog, userTree);
    dialog.doUpdate();
}

void VelarixSettingsLibrary::RunAboutBox(QWidget* parent)
{
    AboutBox box(parent, productVersion, legalNotice);
    UserPrompts::Current().RunDialog(box);
}
