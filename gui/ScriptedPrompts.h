#pragma once

#include "gui/UserPrompts.h"

#include <QStringList>

// Prompts answered by a script, the test hook of whole programs. When $QUILLMARK_PROMPT_SCRIPT
// names a file, UserPrompts::Current() answers from its lines in order, one line a prompt, and
// appends each prompt as one line to the file $QUILLMARK_PROMPT_LOG:
//
//     kind <tab> caption <tab> icon <tab> buttons <tab> default <tab> text
//
// Kinds: "box" (icon and buttons by their Qt names, "Yes|No"), "folder" (the title as caption, the
// preselected folder as default) and "web" (the address as text, no line of the script taken).
// Tabs, line feeds, carriage returns and backslashes in a field are written \t, \n, \r and \\.
// A box's line names the button chosen; an empty, unknown or missing line chooses the default
// button, or the first button when there is none. A folder's line is the folder chosen; an empty
// or missing line cancels. Opening a web address succeeds without opening anything.
//
// The script and the log are opened by the opener that the program hands over at its start: the
// one that opens the files its environment names where the kernel finds them. Without an opener
// no file is used, and the prompts choose their defaults.
class ScriptedPrompts : public UserPrompts
{
public:
    // Opens the file with the flags of open(2): the descriptor, closed on exec, or -1 with why set.
    using FileOpener = int (*)(const QString& path, int flags, QString& why);
    static void SetFileOpener(FileOpener opener);

    ScriptedPrompts(const QString& scriptPath, const QString& logPath);

    QMessageBox::StandardButton ShowBox(QWidget* owner, const QString& caption, const QString& text,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString ChooseFolder(QWidget* owner, const QString& title, const QString& folder) override;
    bool OpenWebAddress(const QUrl& address) override;

private:
    QString NextAnswer();
    void Log(const QStringList& fields) const;

    QStringList answers;
    qsizetype nextAnswer = 0;
    QString logPath;
};
