#pragma once

#include <algorithm>

// Below 0 gives 0, otherwise at most 1, as the film steps clamp their samples; NaN gives 0.
template <typename Number>
Number ClampUnit(Number v)
{
    return v > Number(0) ? std::min(Number(1), v) : Number(0);
}
