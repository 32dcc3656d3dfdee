#pragma once

#include <QDialog>
#include <QVariant>

class ColorControl;
class GeneralFilter;
class IntSpinBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QStackedWidget;

// The preferences: render speed, progressive preview, output to a new layer, the preview's
// background (checkerboard or matte) and the message check. Loaded from the settings store when
// built; written only by OK. Its "Run" button, and the filter dialog without showing it, run the
// import of the previous version's user settings (doUpdate).
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // The dialog of the current run.
    explicit PreferencesDialog(QWidget* parent = nullptr);
    explicit PreferencesDialog(GeneralFilter& run, QWidget* parent = nullptr);

signals:
    // Emitted by the import when at least one setting was imported.
    void newUserSettingsAdded();
    // Carries a colour text to the colour control of the key (1, 2 or 3).
    void setBackgroundColor(int key, QVariant color);

public slots:
    // Imports the previous version's user settings of the current filter, reports the outcome and
    // sets "User Settings Imported".
    void doUpdate();
    // Writes the ten preferences and accepts.
    void OnOk();
    // Draws the five 16 x 16 icons of the style list from the current colours.
    void FillBackgroundStyleImages();
    // Redraws the icons and enables the checkerboard or the matte group by the style.
    void UpdateUI();
    // The checkerboard's factory colours and grid size, shown but not stored.
    void ResetCheckerboardToDefaults();

private:
    QWidget* MakePerformanceGroup();
    QWidget* MakeTransparencyGroup();
    QWidget* MakeCheckerboardGroup();
    QWidget* MakeMatteGroup();
    QWidget* MakeNewsloftGroup();
    QWidget* MakeMiscellaneousGroup();
    ColorControl* MakeColorControl(int key, const QString& label, const QString& toolTip, const char* name);
    void Load();

    GeneralFilter& run;
    QCheckBox* progressive;
    QCheckBox* newLayer;
    QCheckBox* prompt;
    QSlider* speed;
    IntSpinBox* gridSize;
    ColorControl* color1;
    ColorControl* color2;
    ColorControl* matteColor;
    QComboBox* frequency;
    QComboBox* style;
    QLabel* importStatus;
    QGroupBox* checkerboard;
    QGroupBox* matte;
    QStackedWidget* stylePages;
};
