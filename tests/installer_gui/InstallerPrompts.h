#pragma once

#include "gui/UserPrompts.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Answers the installer's boxes from a queue (the default button when it is empty) and writes
// each prompt down as "<caption> | <icon> | <text>" or "web: <address>". A test may act while a
// box is up through whileAsking.
class InstallerPrompts : public UserPrompts
{
public:
    InstallerPrompts() { UserPrompts::Install(this); }
    ~InstallerPrompts() override { UserPrompts::Install(nullptr); }

    QMessageBox::StandardButton ShowBox(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        prompts << caption + " | " + IconName(icon) + " | " + text;
        if (whileAsking)
            whileAsking();
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }

    bool OpenWebAddress(const QUrl& address) override
    {
        prompts << "web: " + address.toString();
        return true;
    }

    QStringList prompts;
    QList<QMessageBox::StandardButton> answers;
    std::function<void()> whileAsking;

private:
    static QString IconName(QMessageBox::Icon icon)
    {
        switch (icon) {
        case QMessageBox::Information:
            return "information";
        case QMessageBox::Question:
            return "question";
        case QMessageBox::Critical:
            return "critical";
        case QMessageBox::Warning:
            return "warning";
        default:
            return "none";
        }
    }
};
