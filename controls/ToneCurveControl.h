#pragma once

#include "controls/ParameterControl.h"
#include "curves/CurveSet.h"

#include <QRgb>

#include <memory>

class CurveCanvas;
class DoubleSpinBox;
class GeneralFilter;
class IntSliderControl;
class QComboBox;
class QPushButton;
class QVBoxLayout;
class SafeFileWriter;

// The tone-curve editor of both film filters. It owns the dialog's live curves and edits the four
// curve parameters, one a channel (KeyCErg master, KeyCEre, KeyCEgr, KeyCEbl): a channel choice,
// the curve chart with its two gradient bars, input and output fields of the selected point with a
// Delete button, black, grey and white eyedroppers, four tone sliders of the edited channel, and
// Load, Save and Reset. Each change is reported as the changed channels' curve texts, each
// finished gesture with one AddUndoStep().
class ToneCurveControl : public ParameterControl
{
    Q_OBJECT

public:
    // For the current run. The argument is not used: the filter page places and parents the control.
    explicit ToneCurveControl(QWidget* parent = nullptr);
    // For run's film: a grey-only editor for a monochrome film; a colour editor without a run.
    ToneCurveControl(const GeneralFilter* run, QWidget* parent);
    ~ToneCurveControl() override;

    QVector<int> GetKeys() const override;
    const CurveSet& Curves() const { return model; }
    // The writer of curve files; tests give one whose steps fail.
    void UseFileWriter(std::unique_ptr<SafeFileWriter> writer);

signals:
    void AddUndoStep();
    // True while an eyedropper picks (show the unfiltered image), false when it is done.
    void ChangeShowOriginal(bool);

public slots:
    // Loads one channel from its curve text without reporting it; a text that does not parse for
    // the channel gives it the identity curve.
    void SetValueWithKey(int in_key, QVariant val) override;
    void currentChannelChanged(int index);
    void OnmouseMoved(float x, float y, bool selected, bool readonly);
    void setRGBChannel();
    void setRedChannel();
    void setGreenChannel();
    void setBlueChannel();
    void sendNewCurve();
    void sliderChanged(int key, QVariant val);
    void Save();
    void Load();
    void Reset();
    void setColor(int level, QRgb rgb);
    void onChangeShowOriginal(bool val);

protected slots:
    void UpdateSlidersFromValues();
    void SendUndoStep();

private:
    void BuildChannelRow(QVBoxLayout* mainLayout);
    QLayout* BuildFieldGrid();
    QLayout* BuildEyedroppers();
    void BuildSliders(QVBoxLayout* mainLayout);
    void BuildButtonRow(QVBoxLayout* mainLayout);
    void SetChannel(int index);
    // The text form of a channel as the model now holds it.
    QString ChannelText(int channel) const;
    void ReportChannel(int channel);
    void ReportAllChannels();

    CurveSet model;
    CurveCanvas* canvas;
    QComboBox* channelChoice;
    int currentChannel = 0;
    DoubleSpinBox* inputField;
    DoubleSpinBox* outputField;
    QPushButton* deleteButton;
    IntSliderControl* sliders[4];
    bool monochrome;
    std::unique_ptr<SafeFileWriter> fileWriter;
};
