/*
 * Pins RandomGenerator to the minimal standard generator, which multiplies by 16807 modulo 2^31 -
 * 1. Seeds are folded into the state range, and every output first steps the state and then scales
 * the new state. Integer outputs take the state modulo their span, and real outputs divide it by
 * 2^31 - 1. Copies carry the state with them, empty ranges give their lower end, and TimeSeed
 * gives a valid state.
 */
#include "core/support/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The states of the minimal standard generator started from 1 (the first is 16807).
const int MinimalStandardStates[] = {16807,     282475249, 1622650073, 984943658,  1144108930,
                                     470211272, 101027544, 1457850878, 1458777923, 2007237709};

TEST(RandomGeneratorTest, SeedZeroGivesTheMinimalStandardSequence)
{
    // Seed 0 leaves the state at 16807, so the first output is the second state of the table.
    RandomGenerator random(0);
    // NextBelow(2^31 - 1) hands out the state itself.
    for (size_t i = 1; i < std::size(MinimalStandardStates); ++i)
        EXPECT_EQ(random.NextBelow(2147483647), MinimalStandardStates[i]) << i;
}

TEST(RandomGeneratorTest, TenThousandthStateIsTheKnownCheckValue)
{
    RandomGenerator random(0);
    int state = 0;
    for (int i = 1; i < 10000; ++i)
        state = random.NextBelow(2147483647);
    // The loop makes 9999 outputs after the state 16807, which is the 10000th step from 1.
    EXPECT_EQ(state, 1043618065);
}

TEST(RandomGeneratorTest, FirstNextBelowOfSeedZero)
{
    RandomGenerator random(0);
    // 282475249 % 100 = 49.
    EXPECT_EQ(random.NextBelow(100), 49);
}

TEST(RandomGeneratorTest, SeedsAreFoldedIntoTheStateRange)
{
    // 2147483646 folds to 0; -1 folds to 2147483645, so the state starts at 2147483646.
    RandomGenerator zero(0), top(2147483646), minusOne(-1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zero.NextBelow(2147483647), top.NextBelow(2147483647));
    EXPECT_EQ(minusOne.NextBelow(2147483647), 1865008398);
    EXPECT_EQ(minusOne.NextBelow(2147483647), 524833574);
}

TEST(RandomGeneratorTest, OutputsStepFirstAndScaleTheNewState)
{
    // Seed 42 starts at state 722701; the following states are 1409017472, 1054476435,
    // 1550388001, 1952043756, 891731873 and 49217098.
    RandomGenerator random(42);
    EXPECT_EQ(random.NextBelow(1000), 472);
    // The upper end is exclusive: 1054476435 % 100 = 35, and -50 + 35 = -15.
    EXPECT_EQ(random.NextInRange(-50, 50), -15);
    // 1550388001 / 2147483647 * 10 gives the real value; NextFloatInRange scales 49217098 /
    // 2147483647 by the span 3 and adds -1.
    EXPECT_EQ(random.NextDouble(10.0), 7.219556727083194);
    EXPECT_EQ(random.NextFloat(), 0.9089912176132202f);
    EXPECT_EQ(random.NextFloatScaled(3.0f), 1.2457350492477417f);
    EXPECT_EQ(random.NextFloatInRange(-1.0f, 2.0f), -0.9312444925308228f);
}

TEST(RandomGeneratorTest, LargestStateRoundsToOneOnlyInSinglePrecision)
{
    // Seed 671875338 reaches state 2147483646 at its first output.
    RandomGenerator forFloat(671875338), forDouble(671875338);
    // 2147483646 / 2147483647 needs more than the 24 bits of a float's significand, so it rounds
    // up to 1.0f.
    EXPECT_EQ(forFloat.NextFloat(), 1.0f);
    const double value = forDouble.NextDouble(1.0);
    EXPECT_LT(value, 1.0);
    EXPECT_EQ(value, 2147483646 / 2147483647.0);
}

TEST(RandomGeneratorTest, CopyContinuesTheSameSequence)
{
    RandomGenerator original(12345);
    original.NextBelow(10);
    RandomGenerator copy = original;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy.NextBelow(1000000), original.NextBelow(1000000));
}

TEST(RandomGeneratorTest, RangesThatCannotHoldAValueGiveTheLowerEnd)
{
    RandomGenerator random(0);
    EXPECT_EQ(random.NextBelow(0), 0);
    EXPECT_EQ(random.NextBelow(-5), 0);
    EXPECT_EQ(random.NextInRange(7, 7), 7);
    EXPECT_EQ(random.NextInRange(7, 3), 7);
}

TEST(RandomGeneratorTest, WholeIntRangeDoesNotOverflow)
{
    // Seed 7 starts at state 134456; the next state is 112318345.
    RandomGenerator random(7);
    // The span 2^32 is wider than any state, so the result is the low end plus the state itself.
    EXPECT_EQ(random.NextInRange(-2147483647 - 1, 2147483647), -2147483648 + 112318345);
}

TEST(RandomGeneratorTest, TimeSeedIsAStateOfTheGenerator)
{
    const int seed = RandomGenerator::TimeSeed();
    // The bounds are those of the state range, 1 to 2^31 - 2.
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 2147483646);
}

} // namespace
