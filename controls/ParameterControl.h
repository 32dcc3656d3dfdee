#pragma once

#include <QVariant>
#include <QVector>
#include <QWidget>

// Base of every parameter control: a widget that edits the parameters of its keys. It reports the
// user's change with ValueChanged and shows a value pushed from outside through SetValueWithKey,
// ignoring keys that are not its own. Each concrete control declares its own AddUndoStep()
// signal for the end of a gesture; a dialog connects all three by signature.
class ParameterControl : public QWidget
{
    Q_OBJECT

public:
    // The keys the control edits; a single-key control gives its one key.
    virtual QVector<int> GetKeys() const;

signals:
    void ValueChanged(int key, QVariant val);

public slots:
    virtual void SetValueWithKey(int, QVariant) = 0;

protected:
    explicit ParameterControl(int key);

    const int key;
};
