#pragma once

// The installer's event loop. The installation runs inside an event handler on the window's
// thread and pumps pending events after every progress event; a quit asked for meanwhile is
// kept and ends Run once the handler has returned.
class MessageLoop
{
public:
    // Handles events until Quit; returns at once when Quit came before.
    void Run();
    // Handles the pending events and returns.
    void Pump();
    // Ends Run, now or as soon as it starts.
    void Quit();
    bool IsQuitting() const { return quitting; }

private:
    bool quitting = false;
};
