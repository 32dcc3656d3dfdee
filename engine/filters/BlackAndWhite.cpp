#include "engine/filters/BlackAndWhite.h"

#include "engine/filters/FilmParameterTable.h"

const QList<FilterParameter>& BlackAndWhite::GetParameterTable() const
{
    return BlackAndWhiteParameters();
}
