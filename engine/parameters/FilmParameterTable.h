#pragma once

#include "filter/FilterParameter.h"

#include <QList>

// The Color Film table (its 36 own rows, then the 34 that both films share) and the Black and
// White table (its 8 own rows, then the same 34), in registration order.
const QList<FilterParameter>& ColorFilmParameters();
const QList<FilterParameter>& BlackAndWhiteParameters();
