#pragma once

#include "installer/IInstallProgressEventSink.h"
#include "installer/InstallSession.h"

// The range of the installation's progress bar: one step per factory setting.
int ComputeStepTotal();

// Installs the product: the standalone program, then the setting-file router, the factory
// settings and the manual, the uninstaller and the desktop entry. Every run ends with the
// installation-finished event; the sink may be null.
void RunInstall(InstallSession& session, IInstallProgressEventSink* sink);
