/*
 * Checks that the float-to-int conversions clamp instead of overflowing. Truncation goes toward
 * zero, floor rounds down and ceil rounds up, NaN gives 0, and infinities or out-of-range values
 * clamp to int's limits.
 */
#include "core/support/SafeConversions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(SafeConversions, TruncateFloorAndCeil)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int maxInt = std::numeric_limits<int>::max();
    const int minInt = std::numeric_limits<int>::min();

    EXPECT_EQ(TruncateToInt(2.9), 2);
    EXPECT_EQ(TruncateToInt(-2.9), -2);
    EXPECT_EQ(TruncateToInt(nan), 0);
    EXPECT_EQ(TruncateToInt(inf), maxInt);
    EXPECT_EQ(TruncateToInt(-inf), minInt);
    // 3e9 is above int's maximum of 2147483647, so it clamps.
    EXPECT_EQ(TruncateToInt(3e9f), maxInt);
    EXPECT_EQ(TruncateToInt(2147483647.0), maxInt);

    EXPECT_EQ(FloorToInt(-0.5f), -1);
    EXPECT_EQ(FloorToInt(2.0f), 2);
    EXPECT_EQ(CeilToInt(2.1f), 3);
    EXPECT_EQ(CeilToInt(-2.1), -2);
    EXPECT_EQ(FloorToInt(nan), 0);
}

} // namespace
