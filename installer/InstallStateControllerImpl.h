#pragma once

#include <QList>

class IStateChangeNotify;
class InstallModel;

// The wizard's state controller: holds the current state, moves by the rules of the install
// model and tells its listeners, in registration order, before and after every change.
class InstallStateControllerImpl
{
public:
    virtual ~InstallStateControllerImpl() = default;

    // Asks for the state after the current one (NextState); the state after the attempt.
    virtual int Next(InstallModel& model);
    // Asks for the state before the current one; the state after the attempt.
    virtual int Back(InstallModel& model);
    virtual int GetState() const { return state; }
    // Appends the listener unless it is listed already.
    virtual void AddListener(IStateChangeNotify* listener);

private:
    friend int ChangeState(const InstallModel& model, InstallStateControllerImpl& controller, int newState);

    QList<IStateChangeNotify*> listeners;
    int state = 0;
};

// Changes to the new state when the model allows it: the licence is accepted or the new state is
// the licence, the end or the not-allowed state, and it is not the start. Listeners hear a change
// only when the state really changes. The current state after the attempt.
int ChangeState(const InstallModel& model, InstallStateControllerImpl& controller, int newState);
