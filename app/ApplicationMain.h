#pragma once

// The program: builds the application and the main window, lists the command-line files, hands
// them to a copy that is collecting or runs the window, and tears everything down. 0 after a
// normal run or a hand-over, -1 after a start-up failure, which is shown in a message box.
int RunApplication(int& argc, char** argv);
