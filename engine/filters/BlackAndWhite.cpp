/*
 * Supplies the Black and White parameter table and passes older saved values to the upgrade that
 * both films share.
 */
#include "engine/filters/BlackAndWhite.h"

#include "engine/parameters/FilmParameterTable.h"
#include "engine/parameters/PreviousVersionFilmValues.h"

const QList<FilterParameter>& BlackAndWhite::GetParameterTable() const
{
    return BlackAndWhiteParameters();
}

void BlackAndWhite::UpgradePreviousVersionValues(ParameterMap* map) const
{
    UpgradePreviousVersionFilmValues(map);
}
