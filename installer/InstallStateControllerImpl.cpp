/*
 * Moves the wizard's state. Next and Back pick a target through NextState or BackState and pass it
 * to ChangeState. ChangeState checks the target against the model, calls every listener's
 * StateChanging, stores the state and then calls every listener's StateChanged.
 */
#include "installer/InstallStateControllerImpl.h"

#include "installer/IStateChangeNotify.h"
#include "installer/InstallModel.h"
#include "installer/InstallState.h"
#include "installer/InstallStateRules.h"

namespace {

bool IsChangeAllowed(const InstallModel& model, int newState)
{
    const bool needsNoLicense =
        newState == InstallState::License || newState == InstallState::End || newState == InstallState::NotAllowed;
    // Example: with the licence not accepted, Start to License passes but License to Installing is
    // refused. Start itself is never an allowed target.
    return (model.IsLicenseAccepted() || needsNoLicense) && newState != InstallState::Start;
}

int BackState(int state)
{
    switch (state) {
    case InstallState::License:
    case InstallState::NotAllowed:
        return InstallState::End;
    case InstallState::Register:
    case InstallState::Failed:
        return InstallState::License;
    default:
        // Installing, Start, End and unknown states map to themselves. Back from them reaches
        // ChangeState's equal-state check and changes nothing.
        return state;
    }
}

} // namespace

int InstallStateControllerImpl::Next(InstallModel& model)
{
    return ChangeState(model, *this, NextState(model, state));
}

int InstallStateControllerImpl::Back(InstallModel& model)
{
    return ChangeState(model, *this, BackState(state));
}

void InstallStateControllerImpl::AddListener(IStateChangeNotify* listener)
{
    if (!listeners.contains(listener))
        listeners.append(listener);
}

int ChangeState(const InstallModel& model, InstallStateControllerImpl& controller, int newState)
{
    if (!IsChangeAllowed(model, newState))
        return controller.state;
    const int oldState = controller.state;
    if (oldState == newState)
        return oldState;
    for (IStateChangeNotify* listener : controller.listeners)
        listener->StateChanging(oldState, newState);
    // The state is stored between the two rounds, so StateChanging listeners still read the old
    // state through GetState.
    controller.state = newState;
    for (IStateChangeNotify* listener : controller.listeners)
        listener->StateChanged(oldState, newState);
    return controller.state;
}
