#pragma once

#include <cmath>
#include <limits>

// Float-to-int conversions that never invoke undefined behaviour: NaN gives 0, values beyond the
// int range saturate.
template <typename Float>
constexpr int TruncateToInt(Float value)
{
    if (!(value == value))
        return 0;
    if (value >= static_cast<Float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<Float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

template <typename Float>
int FloorToInt(Float value)
{
    return TruncateToInt(std::floor(value));
}

template <typename Float>
int CeilToInt(Float value)
{
    return TruncateToInt(std::ceil(value));
}
