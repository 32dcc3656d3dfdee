/*
 * Scans the table in order, so the first row with a matching key wins.
 */
#include "filter/FilterParameter.h"

const FilterParameter* FindParameterRow(const QList<FilterParameter>& table, int key)
{
    for (const FilterParameter& row : table)
        if (row.key == key)
            return &row;
    return nullptr;
}
