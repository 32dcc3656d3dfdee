#include "app/Velarix3MainWindow.h"

#include <QPushButton>
#include <QVBoxLayout>

Velarix3MainWindow::Velarix3MainWindow(StandaloneHostAdapter* hostAdapter)
    : MainWindow(hostAdapter)
{
    blackAndWhiteButton = AddFilterButton(tr("Black and White"));
    colorFilmButton = AddFilterButton(tr("Color Film"));
    connect(blackAndWhiteButton, &QPushButton::clicked, this, &Velarix3MainWindow::OnBlackAndWhiteSelected);
    connect(colorFilmButton, &QPushButton::clicked, this, &Velarix3MainWindow::OnColorFilmSelected);
}

QPushButton* Velarix3MainWindow::AddFilterButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(150, 0);
    ContentLayout()->addWidget(button, 0, Qt::AlignHCenter);
    choosingState->assignProperty(button, "visible", true);
    dialogState->assignProperty(button, "visible", false);
    batchState->assignProperty(button, "visible", false);
    return button;
}
