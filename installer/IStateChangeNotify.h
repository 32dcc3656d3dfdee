#pragma once

// Listener of the wizard's state controller, told before and after every change of state.
class IStateChangeNotify
{
public:
    virtual ~IStateChangeNotify() = default;

    virtual void StateChanging(int oldState, int newState) = 0;
    virtual void StateChanged(int oldState, int newState) = 0;
};
