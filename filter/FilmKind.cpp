/*
 * Holds the fixed film table and looks films up by type number with a linear scan. FilmKindOf
 * passes the enum's number through FindFilmKind and dereferences what it finds.
 */
#include "filter/FilmKind.h"

#include <array>

namespace {

// Rows stay in type-number order, the order FilmKinds promises its callers.
constexpr std::array<FilmKind, 2> Films = {{
    {FilmType::BlackAndWhite, "BlackAndWhite", "Black and White Film", "Black and White", true},
    {FilmType::ColorFilm, "ColorFilm", "Color Film", "Color Film", false},
}};

} // namespace

std::span<const FilmKind> FilmKinds()
{
    return Films;
}

const FilmKind* FindFilmKind(int filterType)
{
    for (const FilmKind& film : Films)
        if (film.TypeNumber() == filterType)
            return &film;
    return nullptr;
}

const FilmKind& FilmKindOf(FilmType type)
{
    return *FindFilmKind(static_cast<int>(type));
}
