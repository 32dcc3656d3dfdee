#pragma once

#include <QString>
#include <QVariant>

// One row of a filter's parameter table: key, value type (QMetaType id: 1 bool, 2 int, 6 double,
// 10 string), English display name and neutral value.
struct FilterParameter
{
    int key;
    int type;
    QString displayName;
    QVariant neutral;
};
