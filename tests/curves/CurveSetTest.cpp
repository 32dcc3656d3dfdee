/*
 * Checks CurveSet, which keeps, for each channel, a set of points keyed by x, the spline segments
 * built from them, four tone values with their derived parameters, and a selected x. EvaluateCurve
 * reads the spline alone, and Evaluate also bends the result by the tone values. Segments are
 * rebuilt on the next evaluation after a point changes. Other tests cover the exchange with
 * CurveSetData through GetData and SetData, the activity checks, and selecting, removing and
 * resetting points.
 */
#include "curves/CurveSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Resetting all channels gives the identity line (0, 0) to (1, 1) with no tone values. A
// default-constructed CurveSet differs from this, as IsActive shows.
CurveSet IdentityCurves()
{
    CurveSet curves;
    curves.Reset(CurveSet::AllChannels);
    return curves;
}

// Clears the chosen channel before adding points, so only the listed points remain there.
CurveSet CurvesThrough(int channel, std::initializer_list<std::pair<float, float>> points)
{
    CurveSet curves = IdentityCurves();
    curves.channels[channel].clear();
    for (const auto& [x, y] : points) {
        curves.SetPoint(channel, x, y);
    }
    return curves;
}

// Only the named channel is filled; the others keep count 0 and read back as channels without
// points.
CurveSetData DataFromText(int channel, const QString& text)
{
    CurveSetData data;
    data.ChannelFromText(channel, text);
    return data;
}

} // namespace

struct ToneCase
{
    const char* name;
    float midtones, contrast, shadows, highlights;
    float x;
    float expected;
};

// Lets GoogleTest print a case by its name in failure messages.
void PrintTo(const ToneCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurveSetToneTest : public testing::TestWithParam<ToneCase>
{
};

// Channel 2 keeps identity points and gets only tone values, so any bend comes from them. Evaluate
// shows the bend, while EvaluateCurve on the same channel and Evaluate on channel 0 do not.
TEST_P(CurveSetToneTest, BendsTheIdentityCurve)
{
    const ToneCase& c = GetParam();
    CurveSetData data;
    data.count[2] = 2;
    data.points[2][2] = 1.0f;
    data.points[2][3] = 1.0f;
    data.midtones[2] = c.midtones;
    data.contrast[2] = c.contrast;
    data.shadows[2] = c.shadows;
    data.highlights[2] = c.highlights;
    CurveSet curves = IdentityCurves();
    curves.SetData(data, 2);

    EXPECT_NEAR(curves.Evaluate(2, c.x), c.expected, 2e-6f);
    EXPECT_FLOAT_EQ(curves.EvaluateCurve(2, c.x), c.x);
    EXPECT_FLOAT_EQ(curves.Evaluate(0, c.x), c.x);
}

// Shadows and highlights mirror each other: ShadowsUp at 0.25 gives 0.31491098 and HighlightsDown
// at 0.75 gives 1 - 0.31491098 = 0.68508902, and likewise ShadowsDown's 0.13970588 against
// HighlightsUp's 0.86029412. ContrastDown undoes ContrastUp, taking 0.125 back to 0.25.
INSTANTIATE_TEST_SUITE_P(ToneSteps, CurveSetToneTest,
                         testing::Values(ToneCase {"MidtonesUp", 1, 0, 0, 0, 0.2f, 0.8f},
                                         ToneCase {"MidtonesUpAtHalf", 1, 0, 0, 0, 0.5f, 0.94117647f},
                                         ToneCase {"MidtonesDown", -1, 0, 0, 0, 0.8f, 0.2f},
                                         ToneCase {"MidtonesTooSmallToBend", 0.00001f, 0, 0, 0, 0.05f, 0.05f},
                                         ToneCase {"ContrastUpLow", 0, 1, 0, 0, 0.25f, 0.125f},
                                         ToneCase {"ContrastUpHigh", 0, 1, 0, 0, 0.75f, 0.875f},
                                         ToneCase {"ContrastDownLow", 0, -1, 0, 0, 0.125f, 0.25f},
                                         ToneCase {"ContrastDownHigh", 0, -1, 0, 0, 0.875f, 0.75f},
                                         ToneCase {"ShadowsUp", 0, 0, 1, 0, 0.25f, 0.31491098f},
                                         ToneCase {"ShadowsUpLeaveHalf", 0, 0, 1, 0, 0.5f, 0.5f},
                                         ToneCase {"ShadowsDown", 0, 0, -1, 0, 0.25f, 0.13970588f},
                                         ToneCase {"HighlightsUp", 0, 0, 0, 1, 0.75f, 0.86029412f},
                                         ToneCase {"HighlightsUpLeaveHalf", 0, 0, 0, 1, 0.5f, 0.5f},
                                         ToneCase {"HighlightsDown", 0, 0, 0, -1, 0.75f, 0.68508902f},
                                         ToneCase {"ContrastThenMidtones", 0.5f, 0.5f, 0, 0, 0.3f, 0.52133676f},
                                         ToneCase {"AllFourLow", -0.3f, 0.4f, 0.6f, 0.7f, 0.3f, 0.16625344f},
                                         ToneCase {"AllFourHigh", -0.3f, 0.4f, 0.6f, 0.7f, 0.7f, 0.60527415f}),
                         [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(CurveSetTest, FollowsTheSplineBetweenAndTheEndPointsOutside)
{
    // Natural spline check: with knots 0.5 apart, the middle second derivative M solves (2 · 0.5 /
    // 3) M = 0.25 / 0.5 - 0.75 / 0.5 = -1, so M = -3. Halfway along the first segment, the chord's
    // 0.375 gains 0.375 · 3 · 0.5² / 6 = 0.046875, giving 0.421875.
    CurveSet curves = CurvesThrough(1, {{0.0f, 0.0f}, {0.5f, 0.75f}, {1.0f, 1.0f}});
    EXPECT_NEAR(curves.EvaluateCurve(1, 0.25f), 0.421875f, 1e-6f);
    EXPECT_NEAR(curves.EvaluateCurve(1, 0.75f), 0.921875f, 1e-6f);
    EXPECT_NEAR(curves.Evaluate(1, 0.5f), 0.75f, 1e-6f);

    CurveSet inner = CurvesThrough(0, {{0.2f, 0.3f}, {0.8f, 0.6f}});
    // Left of the first point and right of the last, Evaluate returns that point's y rather than
    // extending the spline.
    EXPECT_EQ(inner.Evaluate(0, 0.1f), 0.3f);
    EXPECT_EQ(inner.Evaluate(0, 0.9f), 0.6f);

    // End points answer with their y as stored, even outside [0, 1].
    CurveSet outside = CurvesThrough(0, {{0.2f, -0.5f}, {0.8f, 1.5f}});
    EXPECT_EQ(outside.EvaluateCurve(0, 0.0f), -0.5f);
    EXPECT_EQ(outside.EvaluateCurve(0, 1.0f), 1.5f);
}

TEST(CurveSetTest, FiveDistinctPointsFollowTheNaturalSpline)
{
    CurveSet curves = CurvesThrough(3, {{0.0f, 0.0f}, {0.1f, 0.2f}, {0.4f, 0.35f}, {0.7f, 0.9f}, {1.0f, 0.95f}});
    const std::pair<float, float> expected[] = {{0.05f, 0.11024306f}, {0.25f, 0.29010417f}, {0.3f, 0.29670782f},
                                                {0.5f, 0.50946502f},  {0.6f, 0.72109053f},  {0.75f, 0.95324717f},
                                                {0.85f, 0.99114583f}};
    for (const auto& [x, y] : expected) {
        EXPECT_NEAR(curves.EvaluateCurve(3, x), y, 1e-5f) << x;
    }
}

TEST(CurveSetTest, SplineOvershootIsClampedToTheUnitRange)
{
    // The spline through these points reaches 2.5 (and -1.5) at x = 0.4.
    CurveSet up = CurvesThrough(0, {{0.0f, 0.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}});
    // Between points the spline is clamped to [0, 1], unlike the end-point answers outside the
    // points, which keep their stored y.
    EXPECT_NEAR(up.EvaluateCurve(0, 0.05f), 0.51875f, 1e-5f);
    EXPECT_EQ(up.EvaluateCurve(0, 0.4f), 1.0f);

    CurveSet down = CurvesThrough(0, {{0.0f, 1.0f}, {0.1f, 0.0f}, {1.0f, 0.0f}});
    EXPECT_EQ(down.EvaluateCurve(0, 0.4f), 0.0f);
}

TEST(CurveSetTest, SegmentsFollowPointChangesOnTheNextEvaluation)
{
    CurveSet curves = IdentityCurves();
    EXPECT_FLOAT_EQ(curves.Evaluate(1, 0.25f), 0.25f);
    // Evaluating marks the segments valid; SetPoint clears the flag, and the next Evaluate
    // rebuilds them from the new points.
    EXPECT_TRUE(curves.segmentsValid);

    curves.SetPoint(1, 0.5f, 0.75f);
    EXPECT_FALSE(curves.segmentsValid);
    EXPECT_NEAR(curves.Evaluate(1, 0.25f), 0.421875f, 1e-6f);

    curves.RemovePoint(1, 0.5f, true);
    EXPECT_FLOAT_EQ(curves.Evaluate(1, 0.25f), 0.25f);
}

TEST(CurveSetTest, TheFirstSegmentHoldingXAnswers)
{
    // Constant segments make the answering one visible: at a shared knot the left one answers,
    // out of order the first listed does, in a gap none does (0). The points span [0, 1].
    const CurveSegment low {0.0f, 0.5f, 0.2f};
    const CurveSegment high {0.5f, 1.0f, 0.7f};
    const CurveSegment gapLow {0.0f, 0.4f, 0.2f};
    const CurveSegment gapHigh {0.6f, 1.0f, 0.7f};
    const CurveSegment wide {0.0f, 1.0f, 0.9f};
    struct Case
    {
        const char* name;
        std::vector<CurveSegment> segments;
        float x;
        float expected;
    };
    const Case cases[] = {
        {"left of the knot", {low, high}, 0.25f, 0.2f},
        {"at the shared knot", {low, high}, 0.5f, 0.2f},
        {"right of the knot", {low, high}, 0.75f, 0.7f},
        {"out of order, at the knot", {high, low}, 0.5f, 0.7f},
        {"out of order, left", {high, low}, 0.25f, 0.2f},
        {"overlapping, first listed", {wide, low, high}, 0.75f, 0.9f},
        {"overlapping, later one first", {low, wide, high}, 0.75f, 0.9f},
        {"in a gap", {gapLow, gapHigh}, 0.5f, 0.0f},
        {"beyond a gap", {gapLow, gapHigh}, 0.8f, 0.7f},
        {"NaN", {low, high}, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        CurveSet curves = CurvesThrough(0, {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
        // Evaluating once builds and validates the segments, so the ones written next are used
        // rather than rebuilt from the points.
        curves.Evaluate(0, 0.5f);
        curves.segments[0] = c.segments;
        EXPECT_EQ(curves.EvaluateCurve(0, c.x), c.expected) << c.name;
        EXPECT_EQ(curves.Evaluate(0, c.x), c.expected) << c.name;
    }
}

TEST(CurveSetTest, IdentityCurvesEvaluateExactly)
{
    CurveSet curves = IdentityCurves();
    for (float x : {0.0f, 0.1f, 1.0f / 3.0f, 0.7f, 1.0f}) {
        EXPECT_EQ(curves.Evaluate(0, x), x);
    }
    // Outside [0, 1] the identity's end points answer, so -0.5 gives 0 and 1.5 gives 1.
    EXPECT_EQ(curves.Evaluate(0, -0.5f), 0.0f);
    EXPECT_EQ(curves.Evaluate(0, 1.5f), 1.0f);
}

TEST(CurveSetTest, ChannelWithoutPointsEvaluatesAsTheIdentityLine)
{
    CurveSet curves;
    curves.SetData(DataFromText(0, "RGBCurve: 0 0.5 0 0 0"), CurveSet::AllChannels);
    ASSERT_TRUE(curves.channels[0].empty());

    // With no points, EvaluateCurve clamps x to [0, 1] and maps NaN to 0. Channel 2, also without
    // points in the data, behaves the same.
    EXPECT_EQ(curves.EvaluateCurve(0, 0.3f), 0.3f);
    EXPECT_EQ(curves.EvaluateCurve(0, -1.0f), 0.0f);
    EXPECT_EQ(curves.EvaluateCurve(0, 2.0f), 1.0f);
    EXPECT_EQ(curves.EvaluateCurve(0, NAN), 0.0f);
    EXPECT_EQ(curves.EvaluateCurve(2, 0.6f), 0.6f);
    // Tone values still apply: midtones 0.5 lifts the midpoint.
    EXPECT_GT(curves.Evaluate(0, 0.5f), 0.5f);
    EXPECT_TRUE(curves.IsActive());
}

TEST(CurveSetTest, ExtremeCurveTextsStayWithinRange)
{
    // Huge and tiny coordinates, knots a float apart and tone values of ±1e30 must still give
    // numbers, and at 0.25 a value in [0, 1].
    const char* texts[] = {
        "RGBCurve: 3 0 0 0 0 0 0 3e38 1 3.4e38 0.5",
        "RGBCurve: 4 0 0 0 0 0 0 0.5 1e30 0.5000001 -1e30 1 1",
        "RGBCurve: 2 1e30 -1e30 1e30 -1e30 0 0 1 1",
        "RGBCurve: 3 0 0 0 0 0 0 1e-30 1 1 1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CurveSet curves;
        curves.SetData(DataFromText(0, QString::fromLatin1(text)), CurveSet::AllChannels);
        for (float x : {0.0f, 1e-31f, 0.25f, 0.5f, 0.50000005f, 0.75f, 1.0f, 1e38f}) {
            const float y = curves.Evaluate(0, x);
            EXPECT_FALSE(std::isnan(y)) << x;
        }
        const float y = curves.Evaluate(0, 0.25f);
        EXPECT_TRUE(y >= 0.0f && y <= 1.0f);
    }
}

TEST(CurveSetTest, ActiveWhenAnyChannelDiffersFromTheIdentity)
{
    EXPECT_FALSE(IdentityCurves().IsActive());
    EXPECT_TRUE(CurveSet().IsActive());

    CurveSet pushed = IdentityCurves();
    pushed.contrast[0] = 0.01f;
    EXPECT_TRUE(pushed.IsActive());
    EXPECT_TRUE(pushed.IsChannelActive(0));
    EXPECT_FALSE(pushed.IsChannelActive(1));
    EXPECT_TRUE(pushed.HasToneValues(0));
    EXPECT_FALSE(pushed.HasToneValues(1));

    // Each set differs from exactly (0, 0) and (1, 1), including one with an added (0.5, 0.5) that
    // lies on the line, so even a point on the line makes the channel active.
    const std::initializer_list<std::pair<float, float>> differentPoints[] = {
        {{0.0f, 0.1f}, {1.0f, 1.0f}},
        {{0.0f, 0.0f}, {0.9f, 1.0f}},
        {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}},
        {{0.5f, 0.5f}},
    };
    for (const auto& points : differentPoints) {
        CurveSet curves = CurvesThrough(3, points);
        EXPECT_TRUE(curves.IsActive());
        EXPECT_TRUE(curves.IsChannelActive(3));
        EXPECT_FALSE(curves.IsChannelActive(2));
    }
}

TEST(CurveSetTest, GetDataWritesTwoToTwentyFiveClampedPoints)
{
    CurveSet curves = IdentityCurves();
    curves.channels[0].clear();
    curves.SetPoint(0, 0.4f, 0.6f);
    for (int i = 0; i < 26; ++i) {
        // 26 distinct x from 1 down to 0 in steps of 0.04; the points at 0 and 1 replace the
        // identity's ends.
        curves.SetPoint(1, 1.0f - i / 25.0f, 0.5f);
    }
    curves.channels[2].clear();
    // Channel 2's points lie outside [0, 1] in x or y, so the written form shows each coordinate
    // clamped.
    curves.SetPoint(2, -0.5f, 2.0f);
    curves.SetPoint(2, 0.5f, -1.0f);
    curves.SetPoint(2, 1.5f, 0.25f);
    curves.shadows[3] = -0.4f;

    CurveSetData data;
    data.points[0][4] = 9.0f;
    curves.GetData(data);

    // A lone point is written as the identity pair, and pair slots past the count are zeroed, so
    // the earlier 9 is gone.
    EXPECT_EQ(data.count[0], 2);
    EXPECT_EQ(data.ChannelToText(0), "RGBCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data.points[0][4], 0.0f);

    ASSERT_EQ(data.count[1], 25);
    for (int i = 0; i < 25; ++i) {
        // Only the 25 lowest x, 0 to 0.96, are written; the point at x = 1 is dropped.
        EXPECT_FLOAT_EQ(data.points[1][2 * i], 1.0f - (25 - i) / 25.0f) << i;
    }

    // (-0.5, 2), (0.5, -1) and (1.5, 0.25) come out as (0, 1), (0.5, 0) and (1, 0.25). Channel 3's
    // tone value of -0.4 lands third, as shadows.
    EXPECT_EQ(data.ChannelToText(2), "GreenCurve: 3 0 0 0 0 0 1 0.5 0 1 0.25");
    EXPECT_EQ(data.ChannelToText(3), "BlueCurve: 2 0 0 -0.4 0 0 0 1 1");
}

TEST(CurveSetTest, SetDataReplacesTheChosenChannelsAndKeepsTheSelection)
{
    CurveSet curves = CurvesThrough(1, {{0.0f, 0.0f}, {0.3f, 0.6f}, {1.0f, 1.0f}});
    curves.SelectPoint(1, 0.3f);
    curves.midtones[1] = 0.9f;

    CurveSetData data;
    // The red text holds two points at x = 0.5; they become one keyed point, and the later y, 0.8,
    // is the one kept.
    data.ChannelFromText(1, "RedCurve: 4 0.5 0.1 -0.2 0.3 0 0 0.5 0.2 0.5 0.8 1 1");
    data.ChannelFromText(2, "GreenCurve: 2 0 0 0 0 0 1 1 0");
    curves.SetData(data, 1);

    ASSERT_EQ(curves.channels[1].size(), 3u);
    EXPECT_EQ(curves.channels[1].at(0.5f), 0.8f);
    // The selection survives SetData even though no point now sits at 0.3.
    EXPECT_EQ(curves.selectedX[1], 0.3f);
    EXPECT_EQ(curves.midtones[1], 0.5f);
    EXPECT_EQ(curves.contrast[1], 0.1f);
    EXPECT_EQ(curves.shadows[1], -0.2f);
    EXPECT_EQ(curves.highlights[1], 0.3f);
    EXPECT_FALSE(curves.midtoneParams[1].identity);
    EXPECT_FALSE(curves.shadowParams[1].identity);
    EXPECT_FALSE(curves.highlightParams[1].identity);
    EXPECT_FALSE(curves.IsChannelActive(2));

    curves.SetData(data, CurveSet::AllChannels);
    // With all channels chosen, green takes its data, and channel 0, whose count is 0, is left
    // without points.
    EXPECT_EQ(curves.channels[2].at(1.0f), 0.0f);
    EXPECT_TRUE(curves.channels[0].empty());
}

TEST(CurveSetTest, SetDataReadsNoMoreThanTwentyFivePointsAndSkipsNaN)
{
    CurveSetData data;
    for (int i = 0; i < 25; ++i) {
        data.points[0][2 * i] = i / 24.0f;
        data.points[0][2 * i + 1] = i / 24.0f;
    }
    // A count of 1000 is read as 25. Channel 1's first pair, with a NaN x, is skipped, leaving
    // only (1, 1), which then answers at 0.5.
    data.count[0] = 1000;
    data.count[1] = 2;
    data.points[1][0] = NAN;
    data.points[1][2] = 1.0f;
    data.points[1][3] = 1.0f;

    CurveSet curves;
    curves.SetData(data, CurveSet::AllChannels);
    EXPECT_EQ(curves.channels[0].size(), 25u);
    EXPECT_EQ(curves.channels[1].size(), 1u);
    EXPECT_EQ(curves.Evaluate(1, 0.5f), 1.0f);
}

TEST(CurveSetTest, RemovePoint)
{
    CurveSet curves = IdentityCurves();
    // With true, a channel of just two points keeps both. With false, the last two can drop to
    // one, and removing the selected point resets the selection to -1.
    EXPECT_EQ(curves.RemovePoint(0, 1.0f, true), 1.0f);
    EXPECT_EQ(curves.channels[0].size(), 2u);

    curves.SelectPoint(0, 1.0f);
    EXPECT_EQ(curves.RemovePoint(0, 1.0f, false), 1.0f);
    EXPECT_EQ(curves.channels[0].size(), 1u);
    EXPECT_EQ(curves.selectedX[0], -1.0f);

    curves.SetPoint(2, 0.5f, 0.7f);
    curves.SelectPoint(2, 0.5f);
    // Channel 2 holds three points, so removing x = 0 with true succeeds, and the selection at 0.5
    // stays.
    EXPECT_EQ(curves.RemovePoint(2, 0.0f, true), 0.0f);
    EXPECT_EQ(curves.channels[2].size(), 2u);
    EXPECT_EQ(curves.selectedX[2], 0.5f);

    EXPECT_EQ(curves.RemovePoint(2, 0.25f, false), 0.0f);
    EXPECT_EQ(curves.channels[2].size(), 2u);
}

TEST(CurveSetTest, SelectPointAcceptsOnlyPointsOrNone)
{
    CurveSet curves = IdentityCurves();
    // SelectPoint returns 0 for an existing x and -1 for an x without a point, which leaves the
    // selection as it was. Passing -1 as x clears the selection and also returns 0.
    EXPECT_EQ(curves.SelectPoint(3, 1.0f), 0);
    EXPECT_EQ(curves.SelectPoint(3, 0.5f), -1);
    EXPECT_EQ(curves.selectedX[3], 1.0f);
    EXPECT_EQ(curves.selectedX[2], -1.0f);
    EXPECT_EQ(curves.SelectPoint(3, -1.0f), 0);
    EXPECT_EQ(curves.selectedX[3], -1.0f);
}

TEST(CurveSetTest, ResetRestoresTheIdentityOfTheChosenChannel)
{
    CurveSet curves = CurvesThrough(1, {{0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}});
    curves.SetPoint(2, 0.5f, 0.6f);
    curves.SelectPoint(1, 0.5f);
    CurveSetData data;
    curves.GetData(data);
    data.highlights[1] = 0.5f;
    curves.SetData(data, 1);

    // Resetting one channel restores its identity points and tone parameters and clears its
    // selection, leaving channel 2's extra point in place.
    curves.Reset(1);
    EXPECT_FALSE(curves.IsChannelActive(1));
    EXPECT_EQ(curves.selectedX[1], -1.0f);
    EXPECT_TRUE(curves.highlightParams[1].identity);
    EXPECT_TRUE(curves.IsChannelActive(2));
}
