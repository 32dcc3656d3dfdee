#pragma once

#include "core/parameters/FourCharCode.h"
#include "filter/FilterParameter.h"

#include <QList>

inline constexpr int KeyNLnl = FourCharCode("NLnl"); // output on a new layer (bool)
inline constexpr int KeyIntn = FourCharCode("Intn"); // overall intensity in percent (int)

// The parameters every filter of the product adds to its film's own, in registration order: the
// output on a new layer and the overall intensity, with their display names, neutral values and
// the range the dialog's intensity slider offers.
const QList<FilterParameter>& CommonParameters();
