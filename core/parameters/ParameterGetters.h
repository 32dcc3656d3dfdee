#pragma once

#include "core/parameters/ParameterMap.h"

#include <QString>

// Typed reads of one parameter. A missing key, or a value that does not convert to the
// requested kind, reads as that kind's zero. The map is never changed, so the getters may run
// on several threads over copies of one map.
int GetIntParameter(const ParameterMap& map, int key);
double GetDoubleParameter(const ParameterMap& map, int key);
bool GetBoolParameter(const ParameterMap& map, int key);
QString GetStringParameter(const ParameterMap& map, int key);
