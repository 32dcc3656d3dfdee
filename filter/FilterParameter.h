#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One row of a filter's parameter table: key, value type (QMetaType id: 1 bool, 2 int, 6 double,
// 10 string), English display name, neutral value and, for a number that a slider or a field of
// the filter's page edits, the range it offers (empty for any other row).
struct FilterParameter
{
    // The lowest and highest value the page offers; both 0 when the row has none.
    struct Range
    {
        double minimum = 0;
        double maximum = 0;
    };

    int key;
    int type;
    QString displayName;
    QVariant neutral;
    Range range = {};
};

// The row of the key in a table, or null.
const FilterParameter* FindParameterRow(const QList<FilterParameter>& table, int key);
