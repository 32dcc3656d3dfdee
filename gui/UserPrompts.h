#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

// The message boxes and the file chooser of the program. The real ones are Qt's; tests install
// their own to answer them.
class UserPrompts
{
public:
    virtual ~UserPrompts() = default;

    // A critical box with one OK button and no default button.
    virtual void Critical(QWidget* parent, const QString& title, const QString& text);
    // A warning box with one OK button and no default button.
    virtual void Warning(QWidget* parent, const QString& title, const QString& text);
    // A box without icon asking Yes or No, Yes the default; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& title, const QString& text);
    // The modal batch log dialog.
    virtual void ShowBatchLog(QWidget* parent, const QString& title, const QString& log);
    // The multiple-file open dialog; empty when cancelled.
    virtual QStringList ChooseFilesToOpen(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter);

    // Qt's colour dialog starting from initial; an invalid colour when cancelled.
    virtual QColor ChooseColor(QWidget* parent, const QColor& initial);

    // The prompts in force: those installed last, else Qt's.
    static UserPrompts& Current();
    // Installs prompts that the caller keeps alive; null restores Qt's.
    static void Install(UserPrompts* prompts);
};
