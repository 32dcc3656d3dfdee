/*
 * Picks the dialog for a filter type number: the found film's type selects the page subclass, and
 * an unknown number gets a plain FilterDialog.
 */
#include "pages/CreateFilterDialog.h"

#include "filter/FilmKind.h"
#include "pages/BlackAndWhiteDialog.h"
#include "pages/ColorFilmDialog.h"

std::shared_ptr<FilterDialog> CreateFilterDialog(QWidget* parent, int filterType)
{
    const FilmKind* film = FindFilmKind(filterType);
    if (!film)
        return std::make_shared<FilterDialog>(parent);
    // Every film has its case, which the compiler checks.
    switch (film->type) {
    case FilmType::BlackAndWhite:
        return std::make_shared<BlackAndWhiteDialog>(parent);
    case FilmType::ColorFilm:
        return std::make_shared<ColorFilmDialog>(parent);
    }
    // Reached only when the film's type holds a value outside the listed enumerators.
    return std::make_shared<FilterDialog>(parent);
}
