/*
 * Adds the two film buttons below the main window's content. Each is visible only in the choosing
 * state and hidden in the dialog and batch states; a click runs the filter with that film's type
 * number.
 */
#include "app/Velarix3MainWindow.h"

#include <QPushButton>
#include <QVBoxLayout>

Velarix3MainWindow::Velarix3MainWindow(StandaloneHostAdapter* hostAdapter)
    : MainWindow(hostAdapter)
{
    blackAndWhiteButton = AddFilterButton(FilmType::BlackAndWhite, &Velarix3MainWindow::OnBlackAndWhiteSelected);
    colorFilmButton = AddFilterButton(FilmType::ColorFilm, &Velarix3MainWindow::OnColorFilmSelected);
}

QPushButton* Velarix3MainWindow::AddFilterButton(FilmType film, void (Velarix3MainWindow::*slot)())
{
    auto* button = new QPushButton(tr(FilmKindOf(film).buttonLabel));
    connect(button, &QPushButton::clicked, this, slot);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(150, 0);
    ContentLayout()->addWidget(button, 0, Qt::AlignHCenter);
    // The state machine shows and hides the button, so it needs no code of its own in the slots.
    choosingState->assignProperty(button, "visible", true);
    dialogState->assignProperty(button, "visible", false);
    batchState->assignProperty(button, "visible", false);
    return button;
}
