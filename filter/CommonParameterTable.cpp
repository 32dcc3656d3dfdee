/*
 * Builds the common rows once, on first call, and returns that same list by reference each time.
 */
#include "filter/CommonParameterTable.h"

#include <QMetaType>

const QList<FilterParameter>& CommonParameters()
{
    static const QList<FilterParameter> rows = {
        {KeyNLnl, QMetaType::Bool, QStringLiteral("Create New Layer"), false},
        {KeyIntn, QMetaType::Int, QStringLiteral("Output Intensity"), 100, {20, 100}},
    };
    return rows;
}
