#pragma once

#include "app/BaseGraphicsApplication.h"
#include "app/StandaloneHostAdapter.h"

class MainWindow;

// The standalone program's application: it owns the host adapter for the whole process, hands
// files from file-open events to the main window and asks about failed assertions.
class StandaloneHostApplication : public BaseGraphicsApplication
{
    Q_OBJECT

public:
    StandaloneHostApplication(int& argc, char** argv);
    // Stops the pyramid before the adapter goes.
    ~StandaloneHostApplication() override;

    StandaloneHostAdapter& HostAdapter() { return hostAdapter; }
    // The window that receives opened files; not owned.
    void SetMainWindow(MainWindow* window) { mainWindow = window; }

    bool event(QEvent* event) override;

private:
    StandaloneHostAdapter hostAdapter;
    MainWindow* mainWindow = nullptr;
};

// Whether event was a file-open event, which is consumed: its file goes to window (when there is
// one) as if it had been given on the command line.
bool HandleFileOpenEvent(QEvent* event, MainWindow* window);
