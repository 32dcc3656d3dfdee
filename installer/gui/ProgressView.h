#pragma once

#include "installer/IInstallProgressEventSink.h"
#include "installer/InstallSession.h"
#include "installer/gui/SubViewImpl.h"

class InstallModel;
class MessageLoop;
class QLabel;
class QProgressBar;

// The progress page: runs the installation when it is shown and follows its events with a label
// and a bar, asking the user what to do about a failed item.
class ProgressView : public QuillmarkGui::SubViewImpl, public IInstallProgressEventSink
{
public:
    ProgressView(QWidget* parent, MessageLoop& messageLoop, InstallModel& model);

    // Shows the page and, unless the model says it is done, runs the whole installation.
    void Show() override;
    void OnInstallEvent(InstallEvent code) override;

    bool IsInstalling() const { return installing; }
    // Stops the running installation before its next entry.
    void CancelInstallation() { session.cancel = true; }

private:
    // The question put to the user about a failed item; true to go on.
    bool AskToContinue();

    InstallModel& model;
    MessageLoop& messageLoop;
    InstallSession session;
    QLabel* label;
    QProgressBar* bar;
    bool installing = false;
};
