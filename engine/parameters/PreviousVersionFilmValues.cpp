#include "engine/parameters/PreviousVersionFilmValues.h"

#include "core/parameters/ParameterGetters.h"
#include "core/parameters/ParameterMap.h"
#include "engine/parameters/FilmParameterKeys.h"

namespace {

// The previous version numbered the formats 0, 1 and 2; anything unknown is the 24 mm film.
int UpgradedFilmFormat(int value)
{
    switch (value) {
    case 1:
        return ValuefiF2;
    case 2:
        return ValuefiF3;
    case ValuefiF2:
    case ValuefiF3:
        return value;
    default:
        return ValuefiF1;
    }
}

// The previous version stored 1 for subtractive; anything else is additive.
int UpgradedColorSystem(int value)
{
    return value == 1 || value == ValueCGsu ? ValueCGsu : ValueCGad;
}

} // namespace

void UpgradePreviousVersionFilmValues(ParameterMap* map)
{
    if (map->contains(KeyCGff))
        map->insert(KeyCGff, UpgradedFilmFormat(GetIntParameter(*map, KeyCGff)));
    if (map->contains(KeyCGcs))
        map->insert(KeyCGcs, UpgradedColorSystem(GetIntParameter(*map, KeyCGcs)));
}
