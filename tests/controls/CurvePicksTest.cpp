// The colour picks of the tone-curve model, with the grey level of monochrome picks converted by
// the host of a real filter run.
#include "core/support/QMColor.h"
#include "curves/CurveSet.h"
#include "tests/controls/ControlsFixture.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<float, float>>;

// The two endpoints of an unchanged curve.
const Points Identity = {{0.0f, 0.0f}, {1.0f, 1.0f}};

// Copies a channel's points into pairs so whole curves compare with EXPECT_EQ.
Points PointsOf(const CurveSet& curves, int channel)
{
    return Points(curves.channels[channel].begin(), curves.channels[channel].end());
}

// Every channel reset is the starting state of each pick case.
CurveSet IdentityCurves()
{
    CurveSet curves;
    curves.Reset(CurveSet::AllChannels);
    return curves;
}

struct PickCase
{
    const char* name;
    // prepare runs before points are selected; pick is the call under test.
    std::function<void(CurveSet&)> prepare;
    std::function<void(CurveSet&)> pick;
    Points expected[4];
};

class CurvePicks : public ::testing::Test
{
protected:
    TestHostAdapter host {4, 4, 1, 3};
    // The run stays alive for the whole test and is released through DeleteGeneralFilter.
    std::shared_ptr<IGeneralFilter> run {StartRun(&host), DeleteGeneralFilter};
};

TEST_F(CurvePicks, EachPickSetsThePointsOfItsChannels)
{
    // Plain mean of the components scaled to 0..1: 350 / 3 / 255, about 0.4575, the output level a
    // grey pick sets.
    const float g = float(200 + 100 + 50) / 3.0f / 255.0f;
    const float grey = 117.0f / 255.0f; // (200 + 100 + 50 + 1) / 3 by the host
    const auto none = [](CurveSet&) {};
    // Channel 0 changes only on monochrome picks, channels 1 to 3 only otherwise. A white or black
    // point stays 0.05 from the other end: white at 0 lands at 0.05, black at 255 at 0.95, and
    // white 40 below black 51 pulls black to 40/255 - 0.05. A grey pick maps each component to g
    // and drops other inner points.
    const PickCase cases[] = {
        {"white",
         none,
         [](CurveSet& s) { s.PickWhite(QMColor(230, 240, 250), false); },
         {Identity,
          {{0.0f, 0.0f}, {230.0f / 255.0f, 1.0f}},
          {{0.0f, 0.0f}, {240.0f / 255.0f, 1.0f}},
          {{0.0f, 0.0f}, {250.0f / 255.0f, 1.0f}}}},
        {"white at 0",
         none,
         [](CurveSet& s) { s.PickWhite(QMColor(0, 0, 0), false); },
         {Identity, {{0.0f, 0.0f}, {0.05f, 1.0f}}, {{0.0f, 0.0f}, {0.05f, 1.0f}}, {{0.0f, 0.0f}, {0.05f, 1.0f}}}},
        {"black",
         none,
         [](CurveSet& s) { s.PickBlack(QMColor(51, 255, 0), false); },
         {Identity, {{0.2f, 0.0f}, {1.0f, 1.0f}}, {{0.95f, 0.0f}, {1.0f, 1.0f}}, {{0.0f, 0.0f}, {1.0f, 1.0f}}}},
        {"white after black",
         [](CurveSet& s) { s.PickBlack(QMColor(51, 51, 51), false); },
         [](CurveSet& s) { s.PickWhite(QMColor(40, 40, 40), false); },
         {Identity,
          {{40.0f / 255.0f - 0.05f, 0.0f}, {40.0f / 255.0f, 1.0f}},
          {{40.0f / 255.0f - 0.05f, 0.0f}, {40.0f / 255.0f, 1.0f}},
          {{40.0f / 255.0f - 0.05f, 0.0f}, {40.0f / 255.0f, 1.0f}}}},
        {"monochrome black",
         none,
         [](CurveSet& s) { s.PickBlack(QMColor(200, 100, 50), true); },
         {{{grey, 0.0f}, {1.0f, 1.0f}}, Identity, Identity, Identity}},
        {"monochrome white",
         none,
         [](CurveSet& s) { s.PickWhite(QMColor(200, 100, 50), true); },
         {{{0.0f, 0.0f}, {grey, 1.0f}}, Identity, Identity, Identity}},
        {"grey",
         none,
         [](CurveSet& s) { s.PickGray(QMColor(200, 100, 50)); },
         {Identity,
          {{0.0f, 0.0f}, {200.0f / 255.0f, g}, {1.0f, 1.0f}},
          {{0.0f, 0.0f}, {100.0f / 255.0f, g}, {1.0f, 1.0f}},
          {{0.0f, 0.0f}, {50.0f / 255.0f, g}, {1.0f, 1.0f}}}},
        {"grey on five points",
         [](CurveSet& s) {
             // Gives channel 1 five points before the grey pick, which must leave only three.
             for (const float x : {0.2f, 0.4f, 0.6f})
                 s.SetPoint(1, x, 0.9f);
         },
         [](CurveSet& s) { s.PickGray(QMColor(200, 100, 50)); },
         {Identity,
          {{0.0f, 0.0f}, {200.0f / 255.0f, g}, {1.0f, 1.0f}},
          {{0.0f, 0.0f}, {100.0f / 255.0f, g}, {1.0f, 1.0f}},
          {{0.0f, 0.0f}, {50.0f / 255.0f, g}, {1.0f, 1.0f}}}},
        // Only the low eight bits of a component count.
        {"white by low bytes",
         none,
         [](CurveSet& s) {
             QMColor colour;
             // Components above 255 must still give 230/255, 240/255 and 250/255.
             colour.components = {230 + 256, 240 + 512, 250 + 1024, 0};
             s.PickWhite(colour, false);
         },
         {Identity,
          {{0.0f, 0.0f}, {230.0f / 255.0f, 1.0f}},
          {{0.0f, 0.0f}, {240.0f / 255.0f, 1.0f}},
          {{0.0f, 0.0f}, {250.0f / 255.0f, 1.0f}}}},
    };
    for (const PickCase& c : cases) {
        CurveSet curves = IdentityCurves();
        c.prepare(curves);
        // Selecting x 1 in every channel lets the test see which channels the pick deselects.
        for (int channel = 0; channel < 4; ++channel)
            curves.SelectPoint(channel, 1.0f);
        curves.contrast[1] = 0.25f;
        // After this evaluation the pick must leave segmentsValid false and keep contrast[1] at
        // 0.25.
        curves.EvaluateCurve(0, 0.5f);
        c.pick(curves);
        EXPECT_FALSE(curves.segmentsValid) << c.name;
        EXPECT_EQ(curves.contrast[1], 0.25f) << c.name;
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(PointsOf(curves, channel), c.expected[channel]) << c.name << " channel " << channel;
            const bool monochrome = std::string(c.name).starts_with("monochrome");
            // Changed channels lose their selection (-1); the others keep x 1.
            const bool changed = monochrome ? channel == 0 : channel > 0;
            EXPECT_EQ(curves.selectedX[channel], changed ? -1.0f : 1.0f) << c.name << " channel " << channel;
        }
    }
}

TEST_F(CurvePicks, ChannelsOfFewerThanTwoPointsArePickedAsIdentityCurves)
{
    // Starts once with no points and once with a single point.
    for (const Points& start : {Points {}, Points {{0.5f, 0.5f}}}) {
        CurveSet curves;
        for (int channel = 0; channel < 4; ++channel)
            for (const auto& [x, y] : start)
                curves.SetPoint(channel, x, y);
        CurveSet white = curves;
        white.PickWhite(QMColor(0, 0, 0), false);
        CurveSet black = curves;
        black.PickBlack(QMColor(200, 100, 50), true);
        CurveSet grey = curves;
        grey.PickGray(QMColor(51, 51, 51));
        // White at 0 gives 0.05, monochrome black uses the host grey 117/255, and grey 51 puts 0.2
        // at both coordinates.
        EXPECT_EQ(PointsOf(white, 1), (Points {{0.0f, 0.0f}, {0.05f, 1.0f}}));
        EXPECT_EQ(PointsOf(black, 0), (Points {{117.0f / 255.0f, 0.0f}, {1.0f, 1.0f}}));
        EXPECT_EQ(PointsOf(grey, 3), (Points {{0.0f, 0.0f}, {0.2f, 0.2f}, {1.0f, 1.0f}}));
        // A non-monochrome pick leaves channel 0 exactly as it started.
        EXPECT_EQ(PointsOf(white, 0), start);
    }
}

} // namespace
