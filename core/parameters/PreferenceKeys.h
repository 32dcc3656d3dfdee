#pragma once

#include <QString>

// Names of the program-wide preferences in the settings store.
inline const QString FavorSpeedFactorKey = QStringLiteral("Favor Speed Factor");

// Balance of memory and speed of the final render, 0 to 100 as stored; 50 when absent or unreadable.
int ReadFavorSpeedFactor();
