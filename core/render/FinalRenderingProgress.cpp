/*
 * Converts one tile's progress into whole-render thousandths that never decrease.
 */
#include "core/render/FinalRenderingProgress.h"

#include "core/support/SafeConversions.h"

#include <algorithm>
#include <cmath>

void FinalRenderingProgress::Update(double progress)
{
    // Adding 0.5 rounds to the nearest thousandth: with 4 tiles, tile 1 at 0.5 gives 1000 * 1.5 /
    // 4 + 0.5 = 375.5, which becomes 375.
    const int reached = FloorToInt(scale * ((progress + tileIndex) / tileCount) + 0.5);
    maximum = std::clamp(std::max(maximum, reached), 0, scale);
}
