#pragma once

#include <QString>
#include <QtGlobal>

// One line of the bill of materials: a file name and the two halves of the version it carries.
struct BomEntry
{
    QString fileName;
    quint32 mostSignificant = 0;
    quint32 leastSignificant = 0;

    bool operator==(const BomEntry&) const = default;
};
