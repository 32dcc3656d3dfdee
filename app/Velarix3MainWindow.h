#pragma once

#include "app/MainWindow.h"
#include "filter/FilmKind.h"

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
    void OnColorFilmSelected() { RunFilter(FilmKindOf(FilmType::ColorFilm).TypeNumber()); }
    void OnBlackAndWhiteSelected() { RunFilter(FilmKindOf(FilmType::BlackAndWhite).TypeNumber()); }

private:
    // The film's button, labelled from the film's row and connected to the slot.
    QPushButton* AddFilterButton(FilmType film, void (Velarix3MainWindow::*slot)());

    QPushButton* blackAndWhiteButton;
    QPushButton* colorFilmButton;
};
