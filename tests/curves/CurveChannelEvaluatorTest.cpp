/*
 * Checks a channel's CurveChannelEvaluator from CurveSet. EvaluateFour rewrites four floats in
 * place and must pick the same segment, and give the same bits, as calling the evaluator on each
 * value alone. Segments are built from the points on the first evaluation. The first test then
 * overwrites them with constant segments to see which one answers.
 */
#include "curves/CurveSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Only channel 0 gets the given points; the other channels keep the identity line set by Reset.
CurveSet CurvesThrough(const std::vector<std::pair<float, float>>& points)
{
    CurveSet curves;
    curves.Reset(CurveSet::AllChannels);
    curves.channels[0].clear();
    for (const auto& [x, y] : points) {
        curves.SetPoint(0, x, y);
    }
    return curves;
}

// Each value in each of the four lanes, the other lanes holding the values that follow it.
void ExpectFourLikeOne(const CurveChannelEvaluator& curve, const std::vector<float>& values, const char* name)
{
    // Rotating the lanes puts each value in every lane once: with 23 values, i = 22 gives lane 1
    // values[0]. memcmp compares bits, so NaN must meet NaN and -0.0 must stay -0.0, which
    // EXPECT_EQ on floats would not check.
    for (size_t i = 0; i < values.size(); ++i) {
        float four[4];
        for (int k = 0; k < 4; ++k) {
            four[k] = values[(i + k) % values.size()];
        }
        float expected[4];
        for (int k = 0; k < 4; ++k) {
            expected[k] = curve(four[k]);
        }
        curve.EvaluateFour(four);
        EXPECT_EQ(std::memcmp(four, expected, sizeof four), 0) << name << ", from value " << values[i];
    }
}

} // namespace

TEST(CurveChannelEvaluatorTest, FourValuesTakeTheSegmentTheFirstHoldingOneAnswers)
{
    // Constant segments make the answering one visible: at a shared knot the left one answers,
    // in a gap none does (0), NaN gives 0. The points span [0, 1].
    const CurveSegment low {0.0f, 0.5f, 0.2f};
    const CurveSegment high {0.5f, 1.0f, 0.7f};
    const CurveSegment gapLow {0.0f, 0.4f, 0.2f};
    const CurveSegment gapHigh {0.6f, 1.0f, 0.7f};
    CurveSet curves = CurvesThrough({{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}});
    // Evaluating once builds the segments, so the ones written next are used instead of being
    // rebuilt from the points.
    curves.Evaluate(0, 0.5f);
    curves.segments[0] = {low, high};
    float knots[4] = {0.25f, 0.5f, 0.75f, NAN};
    curves.ChannelEvaluator(0).EvaluateFour(knots);
    EXPECT_EQ(knots[0], 0.2f);
    EXPECT_EQ(knots[1], 0.2f);
    EXPECT_EQ(knots[2], 0.7f);
    EXPECT_EQ(knots[3], 0.0f);
    curves.segments[0] = {gapLow, gapHigh};
    // 1.5 lies past the last point, so the end point's y, 1.0, answers instead of any segment.
    float gap[4] = {0.3f, 0.5f, 0.8f, 1.5f};
    curves.ChannelEvaluator(0).EvaluateFour(gap);
    EXPECT_EQ(gap[0], 0.2f);
    EXPECT_EQ(gap[1], 0.0f);
    EXPECT_EQ(gap[2], 0.7f);
    EXPECT_EQ(gap[3], 1.0f);
}

TEST(CurveChannelEvaluatorTest, FourValuesGiveWhatOneGivesBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> values = {NAN,   -inf,  -1.0f,      -0.0f,        0.0f,       tiny, 1e-30f,     0.1f,
                                       0.2f,  0.25f, 0.3f,       0.3f + 1e-6f, 0.4f,       0.5f, 0.5000001f, 0.6f,
                                       0.75f, 0.8f,  0.9999999f, 1.0f,         1.0000001f, 2.0f, inf};
    std::vector<std::pair<float, float>> many;
    // 25 knots at x = i / 24, with y cycling through 0, 0.4 and 0.8 plus a small ramp, so
    // neighbouring segments bend sharply.
    for (int i = 0; i < 25; ++i) {
        many.push_back({i / 24.0f, (i % 3) * 0.4f + 0.05f * i / 24.0f});
    }
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> points;
        float contrast;
    };
    const Case cases[] = {
        {"identity", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 0.0f},
        {"identity with contrast", {{0.0f, 0.0f}, {1.0f, 1.0f}}, -0.6f},
        {"one point", {{0.4f, 0.7f}}, 0.0f},
        {"one segment", {{0.0f, 0.2f}, {1.0f, 0.9f}}, 0.1f},
        {"two segments", {{0.0f, 0.0f}, {0.5f, 0.6f}, {1.0f, 1.0f}}, 1.0f / 3.0f},
        {"many points", many, 0.0f},
        {"clustered points",
         {{0.1f, 0.9f}, {0.3f, 0.1f}, {0.3f + 1e-6f, 0.8f}, {0.3f + 2e-6f, 0.2f}, {0.9f, 0.6f}},
         0.0f},
        {"beyond the unit range", {{-2.0f, 1.5f}, {-0.5f, -0.5f}, {0.5f, 1.5f}, {3.0f, -0.5f}}, 0.0f},
    };
    for (const Case& c : cases) {
        CurveSet curves = CurvesThrough(c.points);
        curves.contrast[0] = c.contrast;
        ExpectFourLikeOne(curves.ChannelEvaluator(0), values, c.name);
    }
    // A default CurveSet holds no points for the channel, which is the one evaluator case the
    // table above does not build.
    CurveSet withoutPoints;
    withoutPoints.Evaluate(0, 0.5f);
    ExpectFourLikeOne(withoutPoints.ChannelEvaluator(0), values, "no points");
}
