#pragma once

#include <QList>
#include <QString>

#include <memory>

class IQuillmarkHost;

// One installation run: what is being installed, the progress and the last failure.
struct InstallSession
{
    // The payload entry being extracted, a payload's resource name after a load failure, or the
    // run-time component's label.
    QString currentItem;
    // Filled by the progress page from the install model before the run.
    QList<std::shared_ptr<IQuillmarkHost>> selectedHosts;
    // Range of the progress bar.
    int stepTotal = 0;
    // The progress position: advanced per extracted entry and per wait tick.
    int itemCounter = 0;
    // The last failing entry's ZIP result code and its text.
    int lastErrorCode = 0;
    QString errorText;
    // The line shown on a status event.
    QString statusText;
    // Full path of the installed standalone program.
    QString programPath;
    // Set when the user declines to continue after an error.
    bool cancel = false;
};
