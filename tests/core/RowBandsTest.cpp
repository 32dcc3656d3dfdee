#include "core/support/RowBands.h"
#include "core/host/HostPixelCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct BandCase
{
    int top;
    int bottom;
    size_t rowBytes;
    bool oneCall; // the rows are too few to share out
};

// The bands that ForEachRowBand called work on, in the order of their tops.
std::vector<std::pair<int, int>> BandsOf(const BandCase& rows)
{
    std::mutex guard;
    std::vector<std::pair<int, int>> bands;
    ForEachRowBand(rows.top, rows.bottom, rows.rowBytes, [&](int top, int bottom) {
        const std::lock_guard<std::mutex> lock(guard);
        bands.emplace_back(top, bottom);
    });
    std::sort(bands.begin(), bands.end());
    return bands;
}

// Rows of 4096 bytes make bands of 256 rows; four bands' worth are shared out, fewer are not.
TEST(ForEachRowBand, CoversEveryRowOnceInBandsOfAboutAMegabyte)
{
    const BandCase cases[] = {
        {3, 3 + 4 * 256 - 1, 4096, true},
        {3, 3 + 4 * 256, 4096, false},
        {-500, 4000, 4096, false},
        {0, 10, 100, true},
        {0, 1000, 0, true},
        {7, 11, size_t(3) << 20, false},
    };
    for (const BandCase& rows : cases) {
        SCOPED_TRACE(testing::Message() << rows.top << ".." << rows.bottom << " x " << rows.rowBytes);
        const auto bands = BandsOf(rows);
        ASSERT_FALSE(bands.empty());
        if (rows.oneCall) {
            EXPECT_EQ(bands, (std::vector<std::pair<int, int>> {{rows.top, rows.bottom}}));
            continue;
        }
        const int bandRows = rows.rowBytes > (size_t(1) << 20) ? 1 : 256;
        int next = rows.top;
        for (const auto& [top, bottom] : bands) {
            EXPECT_EQ(top, next);
            EXPECT_GT(bottom, top);
            EXPECT_LE(bottom - top, bandRows);
            next = bottom;
        }
        EXPECT_EQ(next, rows.bottom);
        EXPECT_GE(bands.size(), 4u);
    }
}

TEST(ForEachRowBand, NoRowsNoCall)
{
    EXPECT_TRUE(BandsOf({5, 5, 4096, true}).empty());
    EXPECT_TRUE(BandsOf({5, 2, 4096, true}).empty());
}

// A copy large enough to go in bands on several threads copies exactly the overlap.
TEST(CopyOverlappingPixels, LargeCopyInBandsTakesExactlyTheOverlap)
{
    const auto source = NewBuffer(2, 3, PixelRect(0, 0, 700, 1500));
    const auto destination = NewBuffer(2, 3, PixelRect(50, -20, 650, 1600));
    FillSamples(*destination, 7);
    for (int y = 0; y < 1500; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(PixelAddress(*source, 0, y));
        for (int i = 0; i < 700 * 3; ++i)
            row[i] = uint16_t(y * 31 + i);
    }

    CopyOverlappingPixels(*destination, *source);

    for (int y = -20; y < 1600; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(PixelAddress(*destination, 50, y));
        for (int i = 0; i < 600 * 3; ++i) {
            const bool inside = y >= 0 && y < 1500;
            const uint16_t expected = inside ? uint16_t(y * 31 + 150 + i) : 7;
            if (row[i] != expected) {
                ADD_FAILURE() << "row " << y << " sample " << i << ": " << row[i] << " instead of " << expected;
                return;
            }
        }
    }
}

} // namespace
