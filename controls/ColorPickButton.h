#pragma once

#include <QRgb>
#include <QToolButton>

// The eyedropper of the tone curve: a click starts a pick, during which no widget sees mouse
// presses or moves and the cursor is an eyedropper; the next mouse release anywhere ends it and,
// over a graphics view, reports the screen pixel under the mouse with the button's level
// (-1 black point, 0 grey point, 1 white point).
class ColorPickButton : public QToolButton
{
    Q_OBJECT

public:
    ColorPickButton(QWidget* parent, int level);
    ~ColorPickButton() override;

signals:
    void colorSelected(int level, QRgb color);
    // True while a pick runs (show the unfiltered image), false when it ends.
    void ChangeShowOriginal(bool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void GetColor();

private:
    void EndPick();

    bool active = false;
    const int level;
};
