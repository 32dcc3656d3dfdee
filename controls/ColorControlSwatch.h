#pragma once

#include "core/support/QMColor.h"

#include <QWidget>

class IHostAdapter;

// The colour swatch of a colour control: the colour inside a black frame (only a light grey frame
// when disabled). A left click lets the host's colour picker change it and reports the picked
// colour with ColorPicked.
class ColorControlSwatch : public QWidget
{
    Q_OBJECT

public:
    // Picks with the current run's host.
    explicit ColorControlSwatch(QWidget* parent = nullptr);
    // Picks with host; without a host a click changes nothing.
    explicit ColorControlSwatch(IHostAdapter* host, QWidget* parent = nullptr);

    const QMColor& Color() const { return colour; }
    // Shows the colour; reports nothing.
    void SetColor(const QMColor& shown);

signals:
    void ColorPicked(const QMColor& c);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs the host's picker from the current colour; true when the user chose a colour.
    bool PickWithHost();

    IHostAdapter* host;
    bool pressed = false;
    QMColor colour;
    bool picking = false;
};
