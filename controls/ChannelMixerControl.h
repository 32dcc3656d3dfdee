#pragma once

#include "controls/ParameterControl.h"

class CustomSlider;
class QCheckBox;
class QVBoxLayout;

// The black-and-white channel mixer: the percentages of red, green and blue (-100 to 100) that go
// into the grey, each on a slider with a number field, and "Equalize Channels", which keeps their
// sum at 100 by rebalancing the two channels the user did not move. Its value is the text
// "red green blue equalize", e.g. "40 30 30 1".
class ChannelMixerControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit ChannelMixerControl(int key);

    // Brings x + p + q to 100 where the range allows it, changing only p and q.
    static void Rebalance(double x, double& p, double& q);

signals:
    void AddUndoStep();

public slots:
    // Loads a text of exactly four blank-separated parts; any other text changes nothing.
    void SetValueWithKey(int in_key, QVariant val) override;

protected slots:
    virtual void OnRedValueChanged(int val);
    virtual void OnGreenValueChanged(int val);
    virtual void OnBlueValueChanged(int val);
    virtual void SendUndoStep();
    virtual void OnEqualizeCheckboxChanged(int state);

private:
    // One channel: a row of label and number field above a slider, all with the tooltip; the
    // slider reaches slot, and slider and field follow each other.
    CustomSlider* AddChannel(QVBoxLayout* layout, const QString& label, const QString& toolTip, const char* slot);
    // Rebalances the two channels other than x when equalizing, shows all three and reports them.
    void ChannelChanged(double& x, double& p, double& q);
    // Puts the percentages, cut to integers, on the sliders without rebalancing again.
    void ShowPercentages();
    void EmitValue();

    CustomSlider* redSlider;
    CustomSlider* greenSlider;
    CustomSlider* blueSlider;
    QCheckBox* equalizeBox;
    double red = 0;
    double green = 0;
    double blue = 0;
    bool guard = false;
};
