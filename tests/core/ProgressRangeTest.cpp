/*
 * Checks ProgressRange, which maps progress in 0 to 1 onto its span of a parent: 0.5 in [0.25, 1]
 * reports 0.625. Ranges chain, Retarget moves one to a new parent and span, and with no parent an
 * update reports nowhere.
 */
#include "core/render/ProgressRange.h"
#include "RecordingSink.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressRange, MapsOntoItsSpanOfTheParent)
{
    RecordingSink parent;
    ProgressRange range(&parent, 0.25, 1.0);
    range.Update(0.5);
    range.Update(0.0);
    range.Update(1.0);
    EXPECT_EQ(parent.values, (std::vector<double> {0.625, 0.25, 1.0}));
}

TEST(ProgressRange, ChainsAndRetargets)
{
    RecordingSink first;
    RecordingSink second;
    ProgressRange outer(&first, 0.0, 0.5);
    // 0.5 in [0.5, 1] is 0.75 for outer, which in [0, 0.5] reports 0.375; after Retarget, 0.5 in
    // [0.2, 0.4] reports 0.3.
    ProgressRange inner(&outer, 0.5, 1.0);
    inner.Update(0.5);
    EXPECT_EQ(first.values, std::vector<double> {0.375});

    inner.Retarget(&second, 0.2, 0.4);
    inner.Update(0.5);
    EXPECT_EQ(first.values.size(), 1u);
    ASSERT_EQ(second.values.size(), 1u);
    EXPECT_DOUBLE_EQ(second.values[0], 0.3);
}

TEST(ProgressRange, WithoutParentReportsNothing)
{
    ProgressRange range(nullptr, 0.0, 1.0);
    range.Update(0.5);
}

} // namespace
