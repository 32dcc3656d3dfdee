#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Answers to an assertion report. Yes and No are the message box's own button codes; any other
// answer asks to break into the debugger.
enum AssertionAnswer : int
{
    AssertionYes = 0x00004000,
    AssertionNo = 0x00010000,
    AssertionDebugger = 1
};

// Asks the user about a failed assertion on the GUI thread and gives the answer; the debugger flag
// says whether to offer the debugger. Installed by the application, which owns the widgets.
using AssertionPrompt = std::function<int(const QString& message, bool debuggerAttached)>;

void SetAssertionPrompt(AssertionPrompt prompt);

// Whether failed assertions are still shown; cleared when the user answers No.
bool AssertionsShown();
void SetAssertionsShown(bool shown);

// Writes text and a line feed to the debug output (stderr).
void WriteDebugString(const QString& text);

// Reports a failed assertion: debug output, then the prompt on the GUI thread. A report from another
// thread is handed to the GUI thread, one at a time, and waits for the answer. With an answer pointer
// the answer is stored there and not acted upon.
void ReportAssertionFailure(const char* file, unsigned line, const char* function, int* answer);

bool IsDebuggerAttached();

// Reports the failed condition in debug builds; does nothing (and evaluates nothing) otherwise.
#ifndef NDEBUG
#define QM_ASSERT(condition) ((condition) ? void(0) : ReportAssertionFailure(__FILE__, __LINE__, Q_FUNC_INFO, nullptr))
#else
#define QM_ASSERT(condition) void(0)
#endif
