#pragma once

#include "core/support/SafeConversions.h"

#include <algorithm>

// The lattice cell of a noise coordinate: its floor, kept within +-2^30 so that the neighbouring
// cell (+1) never overflows. Coordinates that large carry no fraction in single precision anyway.
inline int LatticeCell(float v)
{
    constexpr int limit = 1 << 30;
    return std::clamp(FloorToInt(v), -limit, limit);
}
