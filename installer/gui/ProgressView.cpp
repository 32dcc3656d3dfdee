/*
 * Shows the progress page and runs the whole installation synchronously from Show, with this page
 * as the event sink of RunInstall. Each event updates the label and bar and pumps the message
 * loop, so the window stays responsive and a quit can be seen; a failed item stops for a question.
 * The session is shared: the installer fills its counters and texts, and the page sets its cancel
 * flag.
 */
#include "installer/gui/ProgressView.h"

#include "gui/UserPrompts.h"
#include "installer/InstallModel.h"
#include "installer/InstallProcedure.h"
#include "installer/InstallerStrings.h"
#include "installer/gui/MessageLoop.h"
#include "system/Resources.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

ProgressView::ProgressView(QWidget* parent, MessageLoop& messageLoop, InstallModel& model)
    : SubViewImpl(parent)
    , model(model)
    , messageLoop(messageLoop)
    , label(new QLabel(QStringLiteral("Static"), this))
    , bar(new QProgressBar(this))
{
    label->setObjectName(QStringLiteral("1007"));
    label->resize(TemplateSize(336, 8));
    bar->setObjectName(QStringLiteral("1006"));
    bar->setTextVisible(false);
    // A placeholder range; Show replaces it with the step total.
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->resize(TemplateSize(336, 14));
    AddControl(label, AnchorRecord::TopLeftRight(55, 7, 7));
    AddControl(bar, AnchorRecord::TopLeftRight(80, 7, 20));
}

void ProgressView::Show()
{
    show();
    // A page shown again after the installation does not run it a second time.
    if (model.IsInstallDone())
        return;
    repaint();
    session.stepTotal = ComputeStepTotal();
    bar->setRange(0, session.stepTotal);
    messageLoop.Pump();
    // Closed before the installation began.
    if (messageLoop.IsQuitting())
        return;
    installing = true;
    RunInstall(session, this);
    installing = false;
}

void ProgressView::OnInstallEvent(InstallEvent code)
{
    QString text = session.currentItem;
    switch (code) {
    case InstallEvent::InstallationFinished:
        text = QStringLiteral("done");
        model.SetInstallDone(true);
        break;
    case InstallEvent::Error: {
        const bool goOn = AskToContinue();
        model.SetError(true);
        // Answering No sets the cancel flag in the session, which stops the installation before
        // its next entry.
        if (!goOn)
            session.cancel = true;
        break;
    }
    case InstallEvent::StatusTextChanged:
        text = session.statusText;
        if (!window()->isMinimized()) {
            window()->raise();
            window()->activateWindow();
        }
        break;
    default:
        break;
    }
    label->setText(text);
    // The counter is clamped to the bar: with a total of 40 and a counter of 42, the bar shows 40.
    bar->setValue(std::min(session.itemCounter, bar->maximum()));
    messageLoop.Pump();
}

bool ProgressView::AskToContinue()
{
    const QString question = FormatInstallerString(StringFileError, session.currentItem) + QLatin1Char('\n') +
                             session.errorText + QLatin1Char('\n') + LoadResourceString(StringContinueInstallation);
    return UserPrompts::Current().ShowBox(window(), LoadResourceString(StringInstallation), question,
                                          QMessageBox::Critical, QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::Yes) == QMessageBox::Yes;
}
