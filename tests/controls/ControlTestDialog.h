#pragma once

#include "core/parameters/ParameterMap.h"

#include <QDialog>
#include <QVariant>

#include <string>
#include <vector>

class ParameterControl;
class QVBoxLayout;

// A dialog that wires parameter controls as the filter dialog does: values go into the current
// run's parameters (or its own map without a run) and are logged as "KEY=type:value", undo steps
// as "undo", in order. It has Ctrl+Z (undo) and Ctrl+Y and Ctrl+Shift+Z (redo) shortcuts and an
// OK default button that accepts.
class ControlTestDialog : public QDialog
{
    Q_OBJECT

public:
    ControlTestDialog();

    // Connects the control by signature and places it.
    void AddControl(ParameterControl* control);
    // Sends every key of the map to every control, as after loading a setting.
    void Push(const ParameterMap& map);
    // The log so far, which is then emptied.
    std::vector<std::string> TakeLog();

    ParameterMap& Parameters();

    int undoShortcuts = 0;
    int redoShortcuts = 0;

signals:
    void CurrentParametersChanged(int key, QVariant value);

public slots:
    void OnUIParameterChanged(int key, QVariant value);
    void AddStepToUndoStack();

private:
    QVBoxLayout* controls;
    ParameterMap ownParameters;
    std::vector<std::string> log;
};

// The four characters of a parameter key.
std::string KeyText(int key);
