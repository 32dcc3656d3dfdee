#pragma once

#include "gui/UserPrompts.h"

#include <QStringList>

// Answers every prompt at once and records it as "critical: <title> | <text>" and the like, in
// one sequence that tests can also append their own events to.
class RecordingPrompts : public UserPrompts
{
public:
    RecordingPrompts() { UserPrompts::Install(this); }
    ~RecordingPrompts() override { UserPrompts::Install(nullptr); }

    void Critical(QWidget*, const QString& title, const QString& text) override
    {
        events << "critical: " + title + " | " + text;
    }
    void Warning(QWidget*, const QString& title, const QString& text) override
    {
        events << "warning: " + title + " | " + text;
    }
    bool Confirm(QWidget*, const QString& title, const QString& text) override
    {
        events << "confirm: " + title + " | " + text;
        return confirmAnswer;
    }
    void ShowBatchLog(QWidget*, const QString& title, const QString& log, Qt::TextFormat) override
    {
        events << "log: " + title + " | " + log;
    }
    QStringList ChooseFilesToOpen(QWidget*, const QString& caption, const QString& folder,
                                  const QString& filter) override
    {
        events << "choose: " + caption + " | " + folder + " | " + filter;
        return chosenFiles;
    }

    QColor ChooseColor(QWidget*, const QColor& initial) override
    {
        events << QString("color: %1 %2 %3").arg(initial.red()).arg(initial.green()).arg(initial.blue());
        return chosenColor;
    }
    QStringList events;
    bool confirmAnswer = true;
    QStringList chosenFiles;
    QColor chosenColor; // invalid: cancelled
};
