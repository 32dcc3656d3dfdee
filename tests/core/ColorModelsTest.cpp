/*
 * Checks the HSV, RGB and CMYK conversion functions against exact expected values. Each HSV or RGB
 * case goes through both the float and the double overload, with outputs seeded at -1 so an output
 * left unwritten shows up as -1. A generic lambda stands in for each overload set, since the set
 * cannot be passed as one function object. CMYK is checked in double only.
 */
#include "core/host/ColorModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Triple
{
    double a, b, c;
};

// Runs a formula of three inputs and three outputs in both precisions; outputs start at -1 and
// are compared exactly.
template <typename Formula>
void ExpectInBothPrecisions(Formula formula, const Triple& in, const Triple& outFloat, const Triple& outDouble)
{
    SCOPED_TRACE(testing::Message() << "input " << in.a << ", " << in.b << ", " << in.c);
    // The -1 seeds let the out-of-range test show that nothing was written.
    float a = -1, b = -1, c = -1;
    formula(float(in.a), float(in.b), float(in.c), a, b, c);
    EXPECT_EQ(a, float(outFloat.a));
    EXPECT_EQ(b, float(outFloat.b));
    EXPECT_EQ(c, float(outFloat.c));
    double ad = -1, bd = -1, cd = -1;
    formula(in.a, in.b, in.c, ad, bd, cd);
    EXPECT_EQ(ad, outDouble.a);
    EXPECT_EQ(bd, outDouble.b);
    EXPECT_EQ(cd, outDouble.c);
}

// The float or double overload is chosen at each call from the argument types.
const auto HsvToRgbOverloads = [](auto&&... values) { HsvToRgb(values...); };
const auto RgbToHsvOverloads = [](auto&&... values) { RgbToHsv(values...); };

// One case: the input triple and the expected output for each precision; float expectations are
// the float results widened to double and narrowed back before comparing.
struct FormulaCase
{
    Triple in;
    Triple outFloat;
    Triple outDouble;
};

// Expected values follow the sector formulas, each operation rounded in the variant's precision.
const FormulaCase HsvCases[] = {
    {{0.0, 0.0, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
    {{1.0, 1.0, 1.0}, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}}, // hue 1 is hue 0
    {{1.0 / 3.0, 1.0, 1.0}, {0.0, 1.0, 0.0}, {0.0, 1.0, 0.0}},
    {{0.1, 0.5, 0.8}, {0.800000011920929, 0.64000004529953, 0.4000000059604645}, {0.8, 0.6400000000000001, 0.4}},
    {{0.25, 0.6, 0.9}, {0.6299999952316284, 0.8999999761581421, 0.35999995470046997}, {0.63, 0.9, 0.36000000000000004}},
    {{0.5, 0.5, 0.8}, {0.4000000059604645, 0.800000011920929, 0.800000011920929}, {0.4, 0.8, 0.8}},
    {{0.7, 0.3, 0.6}, {0.4559999704360962, 0.42000001668930054, 0.6000000238418579}, {0.45599999999999985, 0.42, 0.6}},
    {{0.75, 1.0, 0.5}, {0.25, 0.0, 0.5}, {0.25, 0.0, 0.5}},
    {{0.9, 0.4, 1.0}, {1.0, 0.6000000238418579, 0.8400001525878906}, {1.0, 0.6, 0.8399999999999999}},
    // Slightly negative hues truncate into the first sector.
    {{-0.1, 0.5, 1.0}, {1.0, 0.19999998807907104, 0.5}, {1.0, 0.19999999999999996, 0.5}},
};

TEST(HsvToRgbTest, FollowsTheSectorFormulasInEachPrecision)
{
    for (const FormulaCase& c : HsvCases)
        ExpectInBothPrecisions(HsvToRgbOverloads, c.in, c.outFloat, c.outDouble);
}

// Hues of 1.5, -0.5, 7, 1e30 and NaN write nothing, while 1.0 and -0.1 above are converted, so the
// accepted hues reach a little below 0 and include 1.
TEST(HsvToRgbTest, HueOutsideTheRangeLeavesTheOutputUnchanged)
{
    const Triple unchanged {-1, -1, -1};
    for (double h : {1.5, -0.5, 7.0, 1e30, std::numeric_limits<double>::quiet_NaN()})
        ExpectInBothPrecisions(HsvToRgbOverloads, {h, 1.0, 1.0}, unchanged, unchanged);
}

// Outputs are hue, saturation and value: pure blue gives hue 2/3 with both others 1, and a gray of
// 0.2 gives hue 0, saturation 0 and value 0.2.
const FormulaCase RgbCases[] = {
    {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    {{0.2, 0.2, 0.2}, {0.0, 0.0, 0.20000000298023224}, {0.0, 0.0, 0.2}},
    {{0.0, 0.0, 1.0}, {0.6666666865348816, 1.0, 1.0}, {0.6666666666666666, 1.0, 1.0}},
    {{1.0, 0.0, 0.5}, {0.9166666865348816, 1.0, 1.0}, {0.9166666666666666, 1.0, 1.0}},
    {{0.2, 0.6, 0.4},
     {0.4166666567325592, 0.6666666865348816, 0.6000000238418579},
     {0.4166666666666667, 0.6666666666666666, 0.6}},
    {{0.3, 0.1, 0.9},
     {0.7083333134651184, 0.8888888359069824, 0.8999999761581421},
     {0.7083333333333334, 0.888888888888889, 0.9}},
    // The single-precision variant compares with the threshold in double: the float nearest 1e-7
    // lies above it, the double 1e-7 does not.
    {{1e-7, 0.0, 0.0}, {0.0, 1.0, 1.0000000116860974e-07}, {0.0, 0.0, 1e-7}},
};

TEST(RgbToHsvTest, FollowsTheHueFormulasInEachPrecision)
{
    for (const FormulaCase& c : RgbCases)
        ExpectInBothPrecisions(RgbToHsvOverloads, c.in, c.outFloat, c.outDouble);
}

// Four ink amounts and the expected red, green and blue.
struct CmykCase
{
    double c, m, y, k;
    Triple rgb;
};

// Each channel is (1 - ink) times (1 - k): for 0.5, 0.25, 0, 0.5 that is 0.25, 0.375 and 0.5, and
// any case with k of 1 is black.
const CmykCase CmykCases[] = {
    {0.0, 0.0, 0.0, 0.0, {1.0, 1.0, 1.0}},
    {0.3, 0.6, 0.9, 1.0, {0.0, 0.0, 0.0}},
    {1.0, 1.0, 1.0, 1.0, {0.0, 0.0, 0.0}},
    {0.5, 0.25, 0.0, 0.5, {0.25, 0.375, 0.5}},
    // Out-of-range inks are clamped before the complement.
    {1.5, -1.0, 0.5, 0.0, {0.0, 1.0, 0.5}},
};

TEST(CmykToRgbTest, ComplementsTheClampedInk)
{
    for (const CmykCase& c : CmykCases) {
        // Only the double overload is exercised here.
        double r = -1, g = -1, b = -1;
        CmykToRgb(c.c, c.m, c.y, c.k, r, g, b);
        EXPECT_EQ(r, c.rgb.a) << c.c << " " << c.m << " " << c.y << " " << c.k;
        EXPECT_EQ(g, c.rgb.b) << c.c << " " << c.m << " " << c.y << " " << c.k;
        EXPECT_EQ(b, c.rgb.c) << c.c << " " << c.m << " " << c.y << " " << c.k;
    }
}

} // namespace
