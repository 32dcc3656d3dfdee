/*
 * Supplies the Black and White filter's parameter list from the film parameter table.
 */
#include "engine/BlackAndWhite.h"

#include "engine/FilmParameterTable.h"

const QList<FilterParameter>& BlackAndWhite::GetParameterTable() const
{
    return BlackAndWhiteParameters();
}
