/*
 * Supplies the Color Film parameter table and passes older saved values to the same upgrade that
 * the Black and White filter uses.
 */
#include "engine/filters/ColorFilm.h"

#include "engine/parameters/FilmParameterTable.h"
#include "engine/parameters/PreviousVersionFilmValues.h"

const QList<FilterParameter>& ColorFilm::GetParameterTable() const
{
    return ColorFilmParameters();
}

void ColorFilm::UpgradePreviousVersionValues(ParameterMap* map) const
{
    UpgradePreviousVersionFilmValues(map);
}
