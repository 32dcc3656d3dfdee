#pragma once

#include "core/parameters/ParameterMap.h"

#include <QString>

// Reads a setting file of the previous version strictly: *out becomes the filter's neutral
// values with the file's values converted by the kinds of those neutral values. Accepts files
// without a version, whose name and category stand on the root element. Appends one line per
// problem to *errorText; false when the setting cannot be used.
bool ReadPreviousVersionSetting(const QString& settingText, const ParameterMap& neutralValues, ParameterMap* out,
                                QString* errorText);
