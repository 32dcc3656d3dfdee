/*
 * Checks a dense linear solver and the cubic spline fit built on it. Solve overwrites the
 * right-hand side with the solution and returns false for a singular matrix. FitCubicSpline gives
 * one segment per gap between points: its span x0..x1 and coefficients c0..c3 of a cubic in x
 * itself, natural at both ends.
 */
#include "curves/CurveSpline.h"
#include "curves/LinearSystem.h"

#include <gtest/gtest.h>

namespace {

struct ExpectedSegment
{
    float x0, x1, c0, c1, c2, c3;
};

// Stops at a size mismatch before indexing. Spans are compared exactly and coefficients within the
// tolerance, and SCOPED_TRACE names the failing segment.
void ExpectSegments(const std::vector<CurveSegment>& actual, const std::vector<ExpectedSegment>& expected,
                    float tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].x0, expected[i].x0);
        EXPECT_EQ(actual[i].x1, expected[i].x1);
        EXPECT_NEAR(actual[i].c0, expected[i].c0, tolerance);
        EXPECT_NEAR(actual[i].c1, expected[i].c1, tolerance);
        EXPECT_NEAR(actual[i].c2, expected[i].c2, tolerance);
        EXPECT_NEAR(actual[i].c3, expected[i].c3, tolerance);
    }
}

} // namespace

TEST(LinearSystemTest, SolvesWithRowExchangeWhenTheDiagonalStartsAtZero)
{
    // 0a + 2b = 4, 3a + 1b = 5  =>  a = 1, b = 2
    LinearSystem system(2);
    system.Coefficient(0, 1) = 2.0f;
    system.RightHandSide(0) = 4.0f;
    system.Coefficient(1, 0) = 3.0f;
    system.Coefficient(1, 1) = 1.0f;
    system.RightHandSide(1) = 5.0f;

    // The first pivot is zero, so Solve must swap rows before eliminating; the solution is left in
    // the right-hand side.
    ASSERT_TRUE(system.Solve());
    EXPECT_FLOAT_EQ(system.RightHandSide(0), 1.0f);
    EXPECT_FLOAT_EQ(system.RightHandSide(1), 2.0f);
}

TEST(LinearSystemTest, ReportsASingularSystem)
{
    LinearSystem dependentRows(2);
    dependentRows.Coefficient(0, 0) = 1.0f;
    dependentRows.Coefficient(0, 1) = 2.0f;
    dependentRows.Coefficient(1, 0) = 2.0f;
    dependentRows.Coefficient(1, 1) = 4.0f;
    EXPECT_FALSE(dependentRows.Solve());

    // A system with no coefficient set is reported singular too.
    EXPECT_FALSE(LinearSystem(3).Solve());
}

TEST(CurveSplineTest, TwoPointsGiveTheExactStraightLine)
{
    std::vector<CurveSegment> segments;
    FitCubicSpline({{0.0f, 0.0f}, {1.0f, 1.0f}}, segments);
    ExpectSegments(segments, {{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f}}, 0.0f);
}

TEST(CurveSplineTest, ThreePointsGiveTheNaturalSpline)
{
    std::vector<CurveSegment> segments;
    FitCubicSpline({{0.0f, 0.0f}, {0.5f, 0.75f}, {1.0f, 1.0f}}, segments);
    // Worked check: 1.75x - x^3 and -0.25 + 3.25x - 3x^2 + x^3 both give 0.75 at x = 0.5. Their
    // second derivatives, -6x and -6 + 6x, vanish at x = 0 and x = 1.
    ExpectSegments(segments, {{0.0f, 0.5f, 0.0f, 1.75f, 0.0f, -1.0f}, {0.5f, 1.0f, -0.25f, 3.25f, -3.0f, 1.0f}}, 1e-5f);
}

TEST(CurveSplineTest, FourPointsGiveTheNaturalSpline)
{
    std::vector<CurveSegment> segments;
    FitCubicSpline({{0.0f, 0.0f}, {0.25f, 0.1f}, {0.75f, 0.9f}, {1.0f, 1.0f}}, segments);
    ExpectSegments(segments,
                   {{0.0f, 0.25f, 0.0f, 0.1f, 0.0f, 4.8f},
                    {0.25f, 0.75f, 0.15f, -1.7f, 7.2f, -4.8f},
                    {0.75f, 1.0f, -3.9f, 14.5f, -14.4f, 4.8f}},
                   1e-4f);
}

TEST(CurveSplineTest, FewerThanTwoPointsGiveNoSegment)
{
    std::vector<CurveSegment> segments;
    FitCubicSpline({}, segments);
    FitCubicSpline({{0.5f, 0.5f}}, segments);
    EXPECT_TRUE(segments.empty());
}
