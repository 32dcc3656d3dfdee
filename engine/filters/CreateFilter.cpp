#include "engine/filters/CreateFilter.h"

#include "engine/filters/BlackAndWhite.h"
#include "engine/filters/ColorFilm.h"
#include "filter/FilmKind.h"

namespace {

// A new filter of the film's class; every film has its case, which the compiler checks.
std::shared_ptr<Filter> NewFilm(FilmType type)
{
    switch (type) {
    case FilmType::BlackAndWhite:
        return std::make_shared<BlackAndWhite>();
    case FilmType::ColorFilm:
        return std::make_shared<ColorFilm>();
    }
    return nullptr;
}

} // namespace

std::shared_ptr<Filter> CreateFilter(int filterType)
{
    const FilmKind* film = FindFilmKind(filterType);
    if (!film)
        return nullptr;
    std::shared_ptr<Filter> filter = NewFilm(film->type);
    filter->SetFilterType(filterType);
    filter->RegisterParameters();
    return filter;
}
