#include "engine/filters/ColorFilm.h"

#include "engine/filters/FilmParameterTable.h"

const QList<FilterParameter>& ColorFilm::GetParameterTable() const
{
    return ColorFilmParameters();
}
