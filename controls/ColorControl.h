#pragma once

#include "controls/ParameterControl.h"
#include "core/support/QMColor.h"

#include <QRgb>
#include <QVector>

#include <memory>

class ColorControlSwatch;
class IHostAdapter;
class QAction;
class QIcon;
class QLabel;
class QMenu;
class QToolButton;

// A colour parameter: a label, a swatch that opens the host's colour picker and a menu with the
// eyedropper (when asked for), the host's foreground and background colours, black, white and the
// six colours of the history that all colour controls share. The value is the colour's text.
// Colours taken with the picker or the eyedropper enter the history; the history is written to the
// settings store when the last colour control is destroyed (or the application object ends).
class ColorControl : public ParameterControl
{
    Q_OBJECT

public:
    // With the current run's host.
    ColorControl(int key, const QString& label, const QString& toolTip, bool showEyedropper);
    // With host's colours and picker; without a host the foreground and background entries keep
    // their defaults and the swatch picks nothing.
    ColorControl(IHostAdapter* host, int key, const QString& label, const QString& toolTip, bool showEyedropper);
    ~ColorControl() override;

    QMColor GetColor() const;

    // A 16 x 16 icon: the colour inside a white and then a black one-pixel frame.
    static QIcon MakeColorIcon(const QMColor& colour);

signals:
    void colorSelected(QRgb color);
    void AddUndoStep();

public slots:
    // Shows the colour of the text (the default grey for an empty or unknown text); reports nothing.
    void SetValueWithKey(int in_key, QVariant val) override;

protected slots:
    void SwatchColorPicked(const QMColor& c);
    void EyedropperSelected();
    void ForegroundSelected();
    void BackgroundSelected();
    void WhiteSelected();
    void BlackSelected();
    void ColorHistorySelected();
    void EyeDropperColorSelected(QRgb color);

protected:
    // While the eyedropper runs: swallows presses, shows the pixel under the moving mouse and takes
    // it at the release.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildColorMenu();
    // Shows the colour and reports it, then asks for an undo step.
    void Choose(const QMColor& colour);
    void AddToHistory(const QMColor& colour);

    QLabel* label;
    ColorControlSwatch* swatch;
    QToolButton* menuButton;
    QVector<QAction*> historyActions;
    QMColor foreground;
    QMColor background;
    QMColor white;
    QMColor black;
    std::unique_ptr<QMenu> menu;
    bool eyedropperActive = false;
    bool showEyedropper;
};
