#include "installer/InstallProcedure.h"

int ComputeStepTotal()
{
    return 0;
}

void RunInstall(InstallSession& session, IInstallProgressEventSink* sink)
{
    session.itemCounter = 0;
    if (sink)
        sink->OnInstallEvent(InstallEvent::InstallationFinished);
}
