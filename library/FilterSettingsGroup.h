#pragma once

#include <QString>

// The settings-store group of the current run's filter: "FilterDialog/" + its class name.
QString FilterSettingsGroup();
