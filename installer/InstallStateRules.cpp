/*
 * Maps each wizard state to the state Next leads to, the texts of its buttons and header, and
 * whether Next is enabled. NextState and IsNextEnabled read the model's error and licence flags;
 * the text functions load their strings by id.
 */
#include "installer/InstallStateRules.h"

#include "installer/InstallModel.h"
#include "installer/InstallState.h"
#include "installer/InstallerStrings.h"
#include "system/Folders.h"
#include "system/Resources.h"

int NextState(const InstallModel& model, int state)
{
    switch (state) {
    case InstallState::Start:
        // Start is left at once: to the licence for a user who may change the system folders,
        // otherwise to the not-allowed page.
        return IsUserAdministrator() ? InstallState::License : InstallState::NotAllowed;
    case InstallState::License:
        return InstallState::Installing;
    case InstallState::Installing:
        // The error flag set during the run picks between the failure page and the registration
        // offer.
        return model.HasError() ? InstallState::Failed : InstallState::Register;
    case InstallState::Register:
    case InstallState::Failed:
    case InstallState::NotAllowed:
        return InstallState::End;
    default:
        return state;
    }
}

QString NextButtonText(int state)
{
    // Next leads to End from these pages, so it is labelled Quit.
    const bool quits =
        state == InstallState::Register || state == InstallState::Failed || state == InstallState::NotAllowed;
    return LoadResourceString(quits ? StringQuit : StringNext);
}

QString BackButtonText(int state)
{
    // BackState sends License and NotAllowed to End, hence Quit.
    const bool quits = state == InstallState::License || state == InstallState::NotAllowed;
    return LoadResourceString(quits ? StringQuit : StringBack);
}

QString HeaderText(int state)
{
    switch (state) {
    case InstallState::License:
        return LoadResourceString(StringLicenseHeader);
    case InstallState::Installing:
        return LoadResourceString(StringCopyingHeader);
    case InstallState::Register:
        return LoadResourceString(StringRegisterHeader);
    case InstallState::Failed:
        return LoadResourceString(StringErrorHeader);
    case InstallState::NotAllowed:
        return LoadResourceString(StringNotAllowedHeader);
    default:
        return LoadResourceString(StringInstallation);
    }
}

bool IsNextEnabled(const InstallModel& model, int state)
{
    switch (state) {
    case InstallState::License:
        return model.IsLicenseAccepted();
    case InstallState::Installing:
        // Stays disabled while installing; the install-done flag alone moves the wizard on from
        // here.
        return false;
    default:
        return true;
    }
}

bool IsUserAdministrator()
{
    return CanChangeSystemFolders();
}
