#pragma once

#include "installer/IInstallProgressEventSink.h"
#include "installer/InstallSession.h"

// The range of the installation's progress bar: one step per factory setting.
int ComputeStepTotal();

// Installs the product: the standalone program, then the setting-file router, the factory
// settings and the manual, the uninstaller and the desktop entry. A file placed or a folder made
// that cannot be recorded in the install manifest is a failed item and is removed again (a folder
// when it is empty) at the end of the run. Every run ends with the installation-finished event;
// the sink may be null.
void RunInstall(InstallSession& session, IInstallProgressEventSink* sink);
