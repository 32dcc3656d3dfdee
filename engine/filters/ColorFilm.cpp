#include "engine/filters/ColorFilm.h"

#include "engine/filters/FilmParameterTable.h"
#include "engine/filters/PreviousVersionFilmValues.h"

const QList<FilterParameter>& ColorFilm::GetParameterTable() const
{
    return ColorFilmParameters();
}

void ColorFilm::UpgradePreviousVersionValues(ParameterMap* map) const
{
    UpgradePreviousVersionFilmValues(map);
}
