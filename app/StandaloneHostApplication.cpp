/*
 * Installs a message-box prompt for failed assertions for the application's life and removes it
 * again on destruction. File-open events are taken before the base class sees any event.
 */
#include "app/StandaloneHostApplication.h"

#include "app/MainWindow.h"
#include "core/support/AssertionReport.h"
#include "gui/TextMessageBox.h"

#include <QFileOpenEvent>
#include <QPushButton>

namespace {

int AskAboutAssertion(const QString& message, bool debuggerAttached)
{
    TextMessageBox box(QMessageBox::Warning, QApplication::applicationName(), message,
                       QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setInformativeText(QObject::tr("Continue viewing failed assertions?"));
    box.setDefaultButton(QMessageBox::Yes);
    // The Debugger button is added only when a debugger is attached, so the debugger answer can
    // come only then.
    QPushButton* debugger = debuggerAttached ? box.addButton("Debugger", QMessageBox::ActionRole) : nullptr;
    const int answer = box.exec();
    if (debugger && box.clickedButton() == debugger)
        return AssertionDebugger;
    // Any answer but No, apart from the debugger button, counts as Yes.
    return answer == QMessageBox::No ? AssertionNo : AssertionYes;
}

} // namespace

StandaloneHostApplication::StandaloneHostApplication(int& argc, char** argv)
    : BaseGraphicsApplication(argc, argv)
{
    SetAssertionPrompt(AskAboutAssertion);
}

StandaloneHostApplication::~StandaloneHostApplication()
{
    SetAssertionPrompt(nullptr);
    hostAdapter.DestroyImagePyramid();
}

bool StandaloneHostApplication::event(QEvent* event)
{
    // A file-open event never reaches the base class, because the handler returns true for it.
    return HandleFileOpenEvent(event, mainWindow) || BaseGraphicsApplication::event(event);
}

bool HandleFileOpenEvent(QEvent* event, MainWindow* window)
{
    if (event->type() != QEvent::FileOpen)
        return false;
    // Without a window the event is still consumed and its file goes nowhere.
    if (window) {
        window->fileAdded(static_cast<QFileOpenEvent*>(event)->file());
        window->HideBrowseButton();
    }
    return true;
}
