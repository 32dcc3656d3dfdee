#include "engine/filters/BlackAndWhite.h"

#include "engine/filters/FilmParameterTable.h"
#include "engine/filters/PreviousVersionFilmValues.h"

const QList<FilterParameter>& BlackAndWhite::GetParameterTable() const
{
    return BlackAndWhiteParameters();
}

void BlackAndWhite::UpgradePreviousVersionValues(ParameterMap* map) const
{
    UpgradePreviousVersionFilmValues(map);
}
