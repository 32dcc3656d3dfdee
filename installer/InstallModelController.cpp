/*
 * Ties the install model to the state controller. Install-done turning true asks the controller
 * for Next. Leaving Register resets install-done. Arriving at License clears both the error and
 * install-done, ready for a new run.
 */
#include "installer/InstallModelController.h"

#include "installer/InstallModel.h"
#include "installer/InstallState.h"
#include "installer/InstallStateControllerImpl.h"

InstallModelController::InstallModelController(InstallModel& model, InstallStateControllerImpl& stateController)
    : model(model)
    , stateController(stateController)
{
}

void InstallModelController::InstallDoneChanged()
{
    // The resets to false made in the state callbacks come back here and do nothing, so only a
    // change to true advances.
    if (model.IsInstallDone())
        stateController.Next(model);
}

void InstallModelController::StateChanging(int oldState, int newState)
{
    if (oldState == InstallState::Register)
        model.SetInstallDone(false);
}

void InstallModelController::StateChanged(int oldState, int newState)
{
    // Back at the licence a new installation may start: forget the last one.
    if (newState == InstallState::License) {
        model.SetError(false);
        model.SetInstallDone(false);
    }
}
