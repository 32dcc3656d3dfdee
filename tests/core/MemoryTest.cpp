#include "core/image/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Sizes below, at and above the size that is shared out among threads (four bands of a megabyte),
// none a whole number of pages: exactly the given bytes end up zero.
TEST(TouchInParallel, ZeroesExactlyTheGivenBytes)
{
    for (const size_t bytes : {size_t(0), size_t(5000), (size_t(4) << 20) - 1, (size_t(9) << 20) + 123}) {
        SCOPED_TRACE(bytes);
        std::vector<unsigned char> memory(bytes + 64, 0xAB);
        TouchInParallel(memory.data(), bytes);
        EXPECT_EQ(std::count(memory.begin(), memory.begin() + std::ptrdiff_t(bytes), 0), std::ptrdiff_t(bytes));
        EXPECT_EQ(std::count(memory.begin() + std::ptrdiff_t(bytes), memory.end(), 0xAB), 64);
    }
}

} // namespace
