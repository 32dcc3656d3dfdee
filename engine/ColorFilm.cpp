/*
 * Supplies the Color Film filter's parameter list from the film parameter table.
 */
#include "engine/ColorFilm.h"

#include "engine/FilmParameterTable.h"

const QList<FilterParameter>& ColorFilm::GetParameterTable() const
{
    return ColorFilmParameters();
}
