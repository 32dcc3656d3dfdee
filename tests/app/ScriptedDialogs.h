#pragma once

#include "filter/FilterDialogFactory.h"
#include "filter/IFilterDialog.h"

#include <QObject>

#include <functional>
#include <memory>

// A filter dialog whose Exec runs the test's script: it answers 1 (accepted), 0 (rejected) or
// anything else (a failure), or throws.
class ScriptedDialog : public IFilterDialog
{
public:
    explicit ScriptedDialog(std::function<int()> script)
        : script(std::move(script))
    {
    }

    void SetupDialog() override { }
    QObject* ReceiverObject() override { return &receiver; }
    int Exec() override { return script(); }

private:
    std::function<int()> script;
    QObject receiver;
};

// Registers a factory of scripted dialogs for its lifetime and counts the dialogs made.
class ScriptedDialogs
{
public:
    explicit ScriptedDialogs(std::function<int()> script)
    {
        SetFilterDialogFactory([this, script](QWidget*, int filterType) {
            ++made;
            lastFilterType = filterType;
            return std::make_shared<ScriptedDialog>(script);
        });
    }
    ~ScriptedDialogs() { SetFilterDialogFactory({}); }

    int made = 0;
    int lastFilterType = -1;
};
