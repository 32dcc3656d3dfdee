/*
 * Checks how QMResult folds several codes into one. Render reduction gives the same answer in any
 * order: -108 outranks -1, -1 outranks 1, and 1 outranks 0. Resize reduction turns 1 into -1 and
 * keeps the latest failure. FromHostCode maps host codes onto these values.
 */
#include "core/support/QMResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The empty case shows that a default QMResult has code 0.
QMResult ReduceRender(std::vector<int> codes)
{
    QMResult reduced;
    for (int code : codes)
        ReduceRenderResult(reduced, code);
    return reduced;
}

TEST(QMResult, RenderReductionIsOrderIndependent)
{
    struct Case
    {
        std::vector<int> codes;
        int expected;
    };
    const std::vector<Case> cases = {{{0, 1, -1}, -1}, {{1, -108, -1}, -108}, {{0, 0}, 0}, {{1, 0}, 1},
                                     {{}, 0},          {{-1, -108, 0}, -108}};
    for (Case c : cases) {
        // next_permutation covers every ordering only when it starts from the sorted sequence.
        std::sort(c.codes.begin(), c.codes.end());
        do {
            EXPECT_EQ(ReduceRender(c.codes).Code(), c.expected);
        } while (std::next_permutation(c.codes.begin(), c.codes.end()));
    }
}

TEST(QMResult, ResizeReductionKeepsTheLastFailure)
{
    QMResult combined;
    ReduceResizeResult(combined, 0);
    EXPECT_EQ(combined.Code(), 0);
    // Unlike render reduction, resize reduction records 1 as -1.
    ReduceResizeResult(combined, 1);
    EXPECT_EQ(combined.Code(), -1);
    ReduceResizeResult(combined, -108);
    EXPECT_EQ(combined.Code(), -108);
    ReduceResizeResult(combined, -1);
    EXPECT_EQ(combined.Code(), -1);
    // A later 0 does not clear an earlier failure.
    ReduceResizeResult(combined, 0);
    EXPECT_EQ(combined.Code(), -1);
}

TEST(QMResult, HostCodes)
{
    // Each pair is a host code and its expected code; 5 and -2 both end as -1.
    const int cases[][2] = {{-1, -1}, {0, 0}, {1, 1}, {-108, -108}, {-12100, -108}, {-128, 1}, {5, -1}, {-2, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(QMResult::FromHostCode(c[0]).Code(), c[1]) << c[0];
}

} // namespace
