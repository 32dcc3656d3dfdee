#pragma once

#include <QMap>
#include <QVariant>

// A filter's settings and the meta data of a stored setting: parameter key -> value, iterated
// in ascending key order. Implicitly shared: copies are cheap and detach on their first change.
class ParameterMap : public QMap<int, QVariant>
{
public:
    // A fresh map holds the three language maps SEls, SElc and SEld, each empty, and nothing else.
    ParameterMap();
};
