#include "core/parameters/PreferenceKeys.h"

#include <QSettings>

namespace {
constexpr int DefaultFavorSpeedFactor = 50;
}

int ReadFavorSpeedFactor()
{
    // A fresh store every time, so a value written by the preferences acts at the next read.
    const QSettings settings;
    bool ok = false;
    const int value = settings.value(FavorSpeedFactorKey, DefaultFavorSpeedFactor).toInt(&ok);
    return ok ? value : DefaultFavorSpeedFactor;
}
