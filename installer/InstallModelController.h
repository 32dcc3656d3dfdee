#pragma once

#include "installer/IInstallModelChangedNotify.h"
#include "installer/IStateChangeNotify.h"

class InstallModel;
class InstallStateControllerImpl;

// Keeps the install model and the wizard's state consistent: advances the wizard when the
// installation is done and clears the run's flags when the user goes back to the licence.
// Registered first with both, so it acts before the window hears of a change.
class InstallModelController : public IInstallModelChangedNotify, public IStateChangeNotify
{
public:
    InstallModelController(InstallModel& model, InstallStateControllerImpl& stateController);

    void LicenseAcceptedChanged() override { }
    void InstallDoneChanged() override;

    void StateChanging(int oldState, int newState) override;
    void StateChanged(int oldState, int newState) override;

private:
    InstallModel& model;
    InstallStateControllerImpl& stateController;
};
