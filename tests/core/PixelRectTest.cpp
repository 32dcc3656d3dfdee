/*
 * Checks PixelRect arithmetic and the two tiling helpers. A rect is left, top, right, bottom with
 * right and bottom excluded, as ClampPoint shows, and any empty result compares equal to the
 * default PixelRect.
 */
#include "core/support/PixelRect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Rects = std::vector<PixelRect>;

TEST(PixelRect, IntersectUnionAndInside)
{
    // A zero-width overlap, as with right equal to left at 5, is empty and comes back as the
    // default rect.
    EXPECT_EQ(PixelRect(0, 0, 10, 10).Intersected(PixelRect(20, 20, 30, 30)), PixelRect());
    EXPECT_EQ(PixelRect(0, 0, 10, 10).Intersected(PixelRect(5, 5, 5, 9)), PixelRect());
    EXPECT_EQ(PixelRect(0, 0, 10, 10).Intersected(PixelRect(5, -5, 15, 5)), PixelRect(5, 0, 10, 5));

    // An inverted rect like (7, 7, 3, 3) or a zero-size one like (9, 9, 9, 9) adds nothing to a
    // union, which then returns the other rect.
    EXPECT_EQ(PixelRect(7, 7, 3, 3).United(PixelRect(1, 2, 3, 4)), PixelRect(1, 2, 3, 4));
    EXPECT_EQ(PixelRect(1, 2, 3, 4).United(PixelRect(9, 9, 9, 9)), PixelRect(1, 2, 3, 4));
    EXPECT_EQ(PixelRect(1, 2, 3, 4).United(PixelRect(0, 5, 2, 6)), PixelRect(0, 2, 3, 6));

    // An empty rect counts as inside any rect, even an empty one.
    EXPECT_TRUE(PixelRect(5, 5, 5, 5).IsInside(PixelRect()));
    EXPECT_TRUE(PixelRect(1, 1, 9, 9).IsInside(PixelRect(0, 0, 10, 10)));
    EXPECT_FALSE(PixelRect(1, 1, 11, 9).IsInside(PixelRect(0, 0, 10, 10)));
}

TEST(PixelRect, PointsGrowthOffsetAndDivision)
{
    const PixelRect r(PixelPoint {2, 3}, PixelPoint {12, 13});
    EXPECT_EQ(r, PixelRect(2, 3, 12, 13));
    EXPECT_EQ(r.Grown(2), PixelRect(0, 1, 14, 15));

    PixelRect moved = r;
    moved.Offset(PixelPoint {-2, 4});
    EXPECT_EQ(moved, PixelRect(0, 7, 10, 17));

    // ClampPoint keeps a point inside the excluded edges: y 100 clamps to bottom 13 minus 1, x 50
    // to right 12 minus 1, and x -5 to left 2.
    const PixelPoint low = r.ClampPoint(PixelPoint {-5, 100});
    EXPECT_EQ(low.x, 2);
    EXPECT_EQ(low.y, 12);
    const PixelPoint high = r.ClampPoint(PixelPoint {50, 5});
    EXPECT_EQ(high.x, 11);
    EXPECT_EQ(high.y, 5);

    // Each edge becomes (v + 1) / 2: top (1 + 1) / 2 = 1, right (7 + 1) / 2 = 4, bottom (8 + 1) /
    // 2 = 4.
    PixelRect divided(-3, 1, 7, 8);
    divided.DivideRoundingUp(2);
    EXPECT_EQ(divided, PixelRect(-1, 1, 4, 4)); // (-3 + 1) / 2 truncates toward zero
}

TEST(PixelRect, Modulo)
{
    // Results stay in [0, m) for negative inputs too: -1 mod 7 gives 6.
    EXPECT_EQ(PositiveModulo(-1, 7), 6);
    EXPECT_EQ(PositiveModulo(14, 7), 0);
    EXPECT_EQ(PositiveModulo(-14, 7), 0);
    EXPECT_FLOAT_EQ(PositiveFmod(-0.25f, 1.0f), 0.75f);
    EXPECT_FLOAT_EQ(PositiveFmod(2.5f, 1.0f), 0.5f);
    EXPECT_EQ(PositiveFmod(-1e-9f, 1.0f), 0.0f); // 1 + r rounds to 1, folded to 0
}

struct SplitCase
{
    PixelRect rect;
    unsigned n;
    Rects expected;
};

TEST(SplitIntoTiles, KnownGrids)
{
    // Division truncates and the last piece takes the remainder, so 1000 / 3 gives 333, 666, 1000.
    // A square splits into rows and a wide rect into columns. Left-over pieces form a last strip:
    // with 5, four pieces make a 2 by 2 grid over the top 800 rows and the fifth spans the full
    // width below; with 7, six make a 2 by 3 grid over the left 858 columns and the seventh takes
    // the rest.
    const std::vector<SplitCase> cases = {
        {{0, 0, 1000, 1000}, 1, {{0, 0, 1000, 1000}}},
        {{0, 0, 1000, 1000}, 2, {{0, 0, 1000, 500}, {0, 500, 1000, 1000}}},
        {{0, 0, 1000, 1000}, 3, {{0, 0, 1000, 333}, {0, 333, 1000, 666}, {0, 666, 1000, 1000}}},
        {{0, 0, 1000, 1000}, 4, {{0, 0, 500, 500}, {500, 0, 1000, 500}, {0, 500, 500, 1000}, {500, 500, 1000, 1000}}},
        {{0, 0, 1000, 1000},
         5,
         {{0, 0, 500, 400}, {500, 0, 1000, 400}, {0, 400, 500, 800}, {500, 400, 1000, 800}, {0, 800, 1000, 1000}}},
        {{0, 0, 1000, 1000},
         7,
         {{0, 0, 429, 333},
          {429, 0, 858, 333},
          {0, 333, 429, 666},
          {429, 333, 858, 666},
          {0, 666, 429, 1000},
          {429, 666, 858, 1000},
          {858, 0, 1000, 1000}}},
        {{0, 0, 2000, 1000}, 3, {{0, 0, 666, 1000}, {666, 0, 1332, 1000}, {1332, 0, 2000, 1000}}},
        {{0, 0, 1500, 1000},
         8,
         {{0, 0, 375, 500},
          {375, 0, 750, 500},
          {750, 0, 1125, 500},
          {1125, 0, 1500, 500},
          {0, 500, 375, 1000},
          {375, 500, 750, 1000},
          {750, 500, 1125, 1000},
          {1125, 500, 1500, 1000}}},
        {{100, 50, 1100, 1050}, 2, {{100, 50, 1100, 550}, {100, 550, 1100, 1050}}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(SplitIntoTiles(c.rect, c.n), c.expected) << "n = " << c.n;
}

// Empty and inverted rects count as zero, so they never subtract from the covered total.
int64_t Area(const PixelRect& r)
{
    return r.IsEmpty() ? 0 : int64_t(r.Width()) * r.Height();
}

// Every split of every small rectangle gives n disjoint pieces that cover it.
TEST(SplitIntoTiles, SmallRectanglesArePartitioned)
{
    // 64 by 64 sizes times 32 counts is 131072 splits. Non-empty pieces inside the rect, pairwise
    // disjoint and summing to its area together prove the pieces tile it exactly.
    for (int w = 1; w <= 64; ++w) {
        for (int h = 1; h <= 64; ++h) {
            const PixelRect rect(3, 5, 3 + w, 5 + h);
            for (unsigned n = 1; n <= 32; ++n) {
                const Rects pieces = SplitIntoTiles(rect, n);
                ASSERT_EQ(pieces.size(), n);
                int64_t covered = 0;
                for (size_t i = 0; i < pieces.size(); ++i) {
                    if (pieces[i].IsEmpty())
                        continue;
                    ASSERT_TRUE(pieces[i].IsInside(rect)) << w << "x" << h << " n=" << n;
                    for (size_t j = i + 1; j < pieces.size(); ++j)
                        ASSERT_TRUE(pieces[i].Intersected(pieces[j]).IsEmpty()) << w << "x" << h << " n=" << n;
                    covered += Area(pieces[i]);
                }
                ASSERT_EQ(covered, Area(rect)) << w << "x" << h << " n=" << n;
            }
        }
    }
}

TEST(SplitIntoTiles, TooSmallForTheGridGivesDisjointPieces)
{
    // A 1 by 3 rect cannot fill eight pieces: eight still come back, only three of them non-empty.
    const Rects pieces = SplitIntoTiles(PixelRect(0, 0, 1, 3), 8);
    ASSERT_EQ(pieces.size(), 8u);
    int nonEmpty = 0;
    for (const PixelRect& p : pieces)
        nonEmpty += p.IsEmpty() ? 0 : 1;
    EXPECT_EQ(nonEmpty, 3);
}

TEST(SplitIntoSquareTiles, BottomRowFirst)
{
    // Tiles are aligned to the bottom and left edges: the full row takes y 200 to 1200 and comes
    // first, the partial row 0 to 200 follows, and the last column is the partial 2000 to 2500.
    EXPECT_EQ(SplitIntoSquareTiles(PixelRect(0, 0, 2500, 1200), 1000), (Rects {{0, 200, 1000, 1200},
                                                                               {1000, 200, 2000, 1200},
                                                                               {2000, 200, 2500, 1200},
                                                                               {0, 0, 1000, 200},
                                                                               {1000, 0, 2000, 200},
                                                                               {2000, 0, 2500, 200}}));
    EXPECT_EQ(SplitIntoSquareTiles(PixelRect(0, 0, 2000, 1000), 1000),
              (Rects {{0, 0, 1000, 1000}, {1000, 0, 2000, 1000}}));
    // A zero-width rect gives no tiles at all.
    EXPECT_TRUE(SplitIntoSquareTiles(PixelRect(5, 5, 5, 100), 1000).empty());
}

} // namespace
