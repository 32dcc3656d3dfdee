#pragma once

// The installer program inside a running QApplication: builds the install model, the state
// controller, the controller that joins them, the event loop and the main window, in this
// order, shows the window and runs until the wizard ends or the window is closed. Returns 0.
int InstallerMain();
