#pragma once

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

// The message boxes, the file and folder choosers and the browser of the programs. The real ones
// are Qt's; tests install their own to answer them, and whole programs answer from a script when
// $QUILLMARK_PROMPT_SCRIPT is set (ScriptedPrompts).
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // A message box with the caption, text, icon and buttons, the default button (none: Qt's choice)
    // and the owner (none: a box of its own); the button chosen. The text is shown as plain text,
    // never read as markup, and its label opens no link; each path in it stays whole on one line,
    // a no-break space in place of each blank and an unseen word joiner wherever a line could break,
    // unless it is too long for a line of the widest box the screen holds: that one goes on over as
    // many lines as it needs, its lines ending where lines of text may (inside a part too long for a
    // line, after any character), so all of it is seen.
    virtual QMessageBox::StandardButton ShowBox(QWidget* owner, const QString& caption, const QString& text,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // The folder chooser titled title, with the folder preselected when it exists; empty on Cancel.
    virtual QString ChooseFolder(QWidget* owner, const QString& title, const QString& folder);
    // Opens the web address in the user's browser; false when it cannot.
    virtual bool OpenWebAddress(const QUrl& address);

    // A critical box with one OK button and no default button.
    virtual void Critical(QWidget* parent, const QString& title, const QString& text);
    // An information box with one OK button and no default button.
    virtual void Information(QWidget* parent, const QString& title, const QString& text);
    // A warning box with one OK button and no default button.
    virtual void Warning(QWidget* parent, const QString& title, const QString& text);
    // A box without icon asking Yes or No, Yes the default; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& title, const QString& text);
    // Runs a dialog of the program modally; its result code.
    virtual int RunDialog(QDialog& dialog);
    // The modal batch log dialog: the log as plain text, or a rich text that the program composed,
    // every name in it escaped.
    virtual void ShowBatchLog(QWidget* parent, const QString& title, const QString& log,
                              Qt::TextFormat format = Qt::PlainText);
    // The multiple-file open dialog; empty when cancelled.
    virtual QStringList ChooseFilesToOpen(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter);

    // The single-file save and open choosers, without owner; the save chooser proposes the name
    // in its current folder. Empty when cancelled.
    virtual QString ChooseFileToSave(const QString& caption, const QString& proposedName, const QString& filter);
    virtual QString ChooseFileToOpen(const QString& caption, const QString& filter);

    // Qt's colour dialog starting from initial; an invalid colour when cancelled.
    virtual QColor ChooseColor(QWidget* parent, const QColor& initial);

    // The prompts in force: those installed last, else the script's when $QUILLMARK_PROMPT_SCRIPT
    // is set, else Qt's.
    static UserPrompts& Current();
    // Installs prompts that the caller keeps alive; null restores Qt's.
    static void Install(UserPrompts* prompts);
};
