/*
 * Reports a failed assertion by writing it to stderr and, while reports are still shown, asking
 * the installed prompt on the application's GUI thread. A failure on another thread takes a mutex
 * and runs the report on the GUI thread through a blocking queued call, then acts on the answer
 * itself. Answering No clears the shared flag that silences later reports. Any answer other than
 * Yes or No raises SIGTRAP when a debugger is attached.
 */
#include "core/support/AssertionReport.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

namespace {

// Atomic because any thread reads it while the GUI thread may clear it after a No.
std::atomic<bool> showAssertions {true};
QMutex forwardingMutex;
AssertionPrompt prompt;

QString AssertionMessage(const char* file, unsigned line, const char* function)
{
    return QStringLiteral("Assertion failed on line %1 in file %2 (function %3).")
        .arg(line)
        .arg(QString::fromLocal8Bit(file), QString::fromLocal8Bit(function));
}

void BreakIntoDebugger()
{
    if (IsDebuggerAttached())
        std::raise(SIGTRAP);
}

// Yes: nothing more; No: no further reports are shown; anything else: the debugger.
void ActOnAnswer(int answer)
{
    if (answer == AssertionYes)
        return;
    if (answer == AssertionNo)
        showAssertions = false;
    else
        BreakIntoDebugger();
}

void ReportOnGuiThread(const QString& message, int* answer)
{
    if (!showAssertions)
        return;
    // With no prompt installed the report counts as answered Yes, so nothing further happens.
    const int given = prompt ? prompt(message, IsDebuggerAttached()) : AssertionYes;
    if (answer)
        *answer = given;
    else
        ActOnAnswer(given);
}

void ForwardToGuiThread(const char* file, unsigned line, const char* function)
{
    QMutexLocker lock(&forwardingMutex);
    // Checked again under the mutex, so a report that waited for the lock sees a No given to the
    // one before it and stays silent.
    if (!showAssertions)
        return;
    int answer = 0;
    // The texts stay valid: this thread waits until the GUI thread has run the report.
    const bool delivered = QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ReportAssertionFailure(file, line, function, &answer); },
        Qt::BlockingQueuedConnection);
    // When the call cannot be delivered, the answer is not acted on.
    if (delivered)
        ActOnAnswer(answer);
}

} // namespace

void SetAssertionPrompt(AssertionPrompt newPrompt)
{
    prompt = std::move(newPrompt);
}

bool AssertionsShown()
{
    return showAssertions;
}

void SetAssertionsShown(bool shown)
{
    showAssertions = shown;
}

void WriteDebugString(const QString& text)
{
    const QByteArray line = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

bool IsDebuggerAttached()
{
    // The kernel names the tracing process, 0 when there is none.
    std::ifstream status("/proc/self/status");
    std::string line;
    // When the file cannot be read or has no such line, no debugger counts as attached.
    while (std::getline(status, line)) {
        if (line.starts_with("TracerPid:"))
            return std::strtol(line.c_str() + std::strlen("TracerPid:"), nullptr, 10) != 0;
    }
    return false;
}

void ReportAssertionFailure(const char* file, unsigned line, const char* function, int* answer)
{
    const QString message = AssertionMessage(file, line, function);
    const QCoreApplication* application = QCoreApplication::instance();
    // Only the GUI thread, or a process without an application, writes the debug output here. A
    // forwarded report writes it when it runs again on the GUI thread.
    const bool onGuiThread = application && QThread::currentThread() == application->thread();
    if (!application || onGuiThread)
        WriteDebugString(message);
    if (!showAssertions)
        return;
    // Without an application nothing can be shown: the debug output is the whole report.
    if (!application)
        return;
    if (onGuiThread)
        ReportOnGuiThread(message, answer);
    else
        ForwardToGuiThread(file, line, function);
}
