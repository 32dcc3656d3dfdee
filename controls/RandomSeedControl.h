#pragma once

#include "controls/ParameterControl.h"
#include "core/support/RandomGenerator.h"

class GeneralFilter;
class QLineEdit;
class QPushButton;

// The seed of a filter's random aspect: a field for 1 to 9999, committed when it loses the focus
// and differs from the seed in the run's current parameters, and a button that draws a new seed.
class RandomSeedControl : public ParameterControl
{
    Q_OBJECT

public:
    // Compares with the current run's seed.
    explicit RandomSeedControl(int key);
    // Compares with the seed in run's parameters; without a run, with 0.
    RandomSeedControl(GeneralFilter* run, int key);

signals:
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;

protected slots:
    virtual void OnValueChanged();
    void OnButtonPressed();

protected:
    // Commits the field when it loses the focus; Return commits nothing and goes no further.
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    static constexpr int DrawLowest = 0;
    static constexpr int DrawEnd = 9999;

    GeneralFilter* run;
    RandomGenerator generator;
    QPushButton* button;
    QLineEdit* seedField;
};
