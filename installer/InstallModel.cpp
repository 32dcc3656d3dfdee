/*
 * Holds the wizard's licence, install-done and error flags. The licence and install-done setters
 * return early on an unchanged value, so a listener hears only real changes, in the order
 * listeners were added. SetError only stores its value.
 */
#include "installer/InstallModel.h"

#include "installer/IInstallModelChangedNotify.h"

void InstallModel::AddListener(IInstallModelChangedNotify* listener)
{
    if (!listeners.contains(listener))
        listeners.append(listener);
}

void InstallModel::SetLicenseAccepted(bool accepted)
{
    if (licenseAccepted == accepted)
        return;
    licenseAccepted = accepted;
    for (IInstallModelChangedNotify* listener : listeners)
        listener->LicenseAcceptedChanged();
}

void InstallModel::SetInstallDone(bool done)
{
    if (installDone == done)
        return;
    installDone = done;
    for (IInstallModelChangedNotify* listener : listeners)
        listener->InstallDoneChanged();
}

void InstallModel::SetError(bool failed)
{
    // No listener hears this. NextState reads it when leaving the installing state.
    error = failed;
}
