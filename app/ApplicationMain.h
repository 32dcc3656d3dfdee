#pragma once

// The program's composition root: the one place that joins its parts.

class HandOver;
class IGeneralFilter;
class IHostAdapter;
class MainWindow;
class StandaloneHostAdapter;

// The program: builds the application, installs the settings library, builds the main window,
// lists the command-line files, hands them to a copy that is collecting or runs the window, and
// tears everything down. 0 after a normal run or a hand-over, -1 after a start-up failure, which
// is shown in a message box.
int RunApplication(int& argc, char** argv);

// Makes the filter pages' dialogs the dialogs of every filter run (tests that script the dialog
// register their own instead).
void UseFilterDialogs();

// Starts the filter run of a film for the host, the film named by its filter type number
// (filter/FilmKind.h); null for a number that names no film or when the run cannot start.
IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType);

// Joins the window to the adapter: the window becomes the adapter's parent widget and makes its
// filter runs with the films above.
void ConnectMainWindow(StandaloneHostAdapter& adapter, MainWindow& window);

// Handed-over files join the window's list; the hand-over ends when the window invokes the dialog.
void ConnectHandOver(HandOver& handOver, MainWindow& window);
