#pragma once

#include "installer/InstallEvent.h"

// Receives the progress events of an installation. Each event returns after the pending window
// messages were handled; an error event returns with the session's cancel flag set when the user
// declined to go on.
class IInstallProgressEventSink
{
public:
    virtual ~IInstallProgressEventSink() = default;

    virtual void OnInstallEvent(InstallEvent code) = 0;
};
