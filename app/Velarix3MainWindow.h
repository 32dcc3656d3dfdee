#pragma once

#include "app/MainWindow.h"

class QPushButton;

// The main window with this product's two filter buttons.
class Velarix3MainWindow : public MainWindow
{
    Q_OBJECT

public:
    explicit Velarix3MainWindow(StandaloneHostAdapter* hostAdapter);

    QPushButton* BlackAndWhiteButton() const { return blackAndWhiteButton; }
    QPushButton* ColorFilmButton() const { return colorFilmButton; }

public slots:
    void OnColorFilmSelected() { RunFilter(1); }
    void OnBlackAndWhiteSelected() { RunFilter(0); }

private:
    QPushButton* AddFilterButton(const QString& text);

    QPushButton* blackAndWhiteButton;
    QPushButton* colorFilmButton;
};
