#include "core/ColorModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct Triple
{
    double a, b, c;
};

struct HsvCase
{
    Triple hsv;
    Triple rgbFloat;
    Triple rgbDouble;
};

// Expected values follow the sector formulas, each operation rounded in the variant's precision.
const HsvCase hsvCases[] = {
    {{0.0, 0.0, 0.5}, {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
    {{1.0, 1.0, 1.0}, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}},  // hue 1 is hue 0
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
    for (const HsvCase& c : hsvCases)
    {
        SCOPED_TRACE(testing::Message() << "hsv " << c.hsv.a << ", " << c.hsv.b << ", " << c.hsv.c);
        float r = -1, g = -1, b = -1;
        HsvToRgb(float(c.hsv.a), float(c.hsv.b), float(c.hsv.c), r, g, b);
        EXPECT_EQ(r, float(c.rgbFloat.a));
        EXPECT_EQ(g, float(c.rgbFloat.b));
        EXPECT_EQ(b, float(c.rgbFloat.c));
        double rd = -1, gd = -1, bd = -1;
        HsvToRgb(c.hsv.a, c.hsv.b, c.hsv.c, rd, gd, bd);
        EXPECT_EQ(rd, c.rgbDouble.a);
        EXPECT_EQ(gd, c.rgbDouble.b);
        EXPECT_EQ(bd, c.rgbDouble.c);
    }
}

TEST(HsvToRgbTest, HueOutsideTheRangeLeavesTheOutputUnchanged)
{
    for (double h : {1.5, -0.5, 7.0, 1e30, std::numeric_limits<double>::quiet_NaN()})
    {
        float r = 0.25f, g = 0.5f, b = 0.75f;
        HsvToRgb(float(h), 1.0f, 1.0f, r, g, b);
        EXPECT_EQ(r, 0.25f) << h;
        EXPECT_EQ(g, 0.5f) << h;
        EXPECT_EQ(b, 0.75f) << h;
        double rd = 0.25, gd = 0.5, bd = 0.75;
        HsvToRgb(h, 1.0, 1.0, rd, gd, bd);
        EXPECT_EQ(rd, 0.25) << h;
        EXPECT_EQ(gd, 0.5) << h;
        EXPECT_EQ(bd, 0.75) << h;
    }
}

struct RgbCase
{
    Triple rgb;
    Triple hsvFloat;
    Triple hsvDouble;
};

const RgbCase rgbCases[] = {
    {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}},
    {{0.2, 0.2, 0.2}, {0.0, 0.0, 0.20000000298023224}, {0.0, 0.0, 0.2}},
    {{0.0, 0.0, 1.0}, {0.6666666865348816, 1.0, 1.0}, {0.6666666666666666, 1.0, 1.0}},
    {{1.0, 0.0, 0.5}, {0.9166666865348816, 1.0, 1.0}, {0.9166666666666666, 1.0, 1.0}},
    {{0.2, 0.6, 0.4}, {0.4166666567325592, 0.6666666865348816, 0.6000000238418579}, {0.4166666666666667, 0.6666666666666666, 0.6}},
    {{0.3, 0.1, 0.9}, {0.7083333134651184, 0.8888888359069824, 0.8999999761581421}, {0.7083333333333334, 0.888888888888889, 0.9}},
    // The single-precision variant compares with the threshold in double: the float nearest 1e-7
    // lies above it, the double 1e-7 does not.
    {{1e-7, 0.0, 0.0}, {0.0, 1.0, 1.0000000116860974e-07}, {0.0, 0.0, 1e-7}},
};

TEST(RgbToHsvTest, FollowsTheHueFormulasInEachPrecision)
{
    for (const RgbCase& c : rgbCases)
    {
        SCOPED_TRACE(testing::Message() << "rgb " << c.rgb.a << ", " << c.rgb.b << ", " << c.rgb.c);
        float h = -1, s = -1, v = -1;
        RgbToHsv(float(c.rgb.a), float(c.rgb.b), float(c.rgb.c), h, s, v);
        EXPECT_EQ(h, float(c.hsvFloat.a));
        EXPECT_EQ(s, float(c.hsvFloat.b));
        EXPECT_EQ(v, float(c.hsvFloat.c));
        double hd = -1, sd = -1, vd = -1;
        RgbToHsv(c.rgb.a, c.rgb.b, c.rgb.c, hd, sd, vd);
        EXPECT_EQ(hd, c.hsvDouble.a);
        EXPECT_EQ(sd, c.hsvDouble.b);
        EXPECT_EQ(vd, c.hsvDouble.c);
    }
}

struct CmykCase
{
    double c, m, y, k;
    Triple rgb;
};

const CmykCase cmykCases[] = {
    {0.0, 0.0, 0.0, 0.0, {1.0, 1.0, 1.0}},
    {0.3, 0.6, 0.9, 1.0, {0.0, 0.0, 0.0}},
    {1.0, 1.0, 1.0, 1.0, {0.0, 0.0, 0.0}},
    {0.5, 0.25, 0.0, 0.5, {0.25, 0.375, 0.5}},
    // Out-of-range inks are clamped before the complement.
    {1.5, -1.0, 0.5, 0.0, {0.0, 1.0, 0.5}},
};

TEST(CmykToRgbTest, ComplementsTheClampedInk)
{
    for (const CmykCase& c : cmykCases)
    {
        double r = -1, g = -1, b = -1;
        CmykToRgb(c.c, c.m, c.y, c.k, r, g, b);
        EXPECT_EQ(r, c.rgb.a) << c.c << " " << c.m << " " << c.y << " " << c.k;
        EXPECT_EQ(g, c.rgb.b) << c.c << " " << c.m << " " << c.y << " " << c.k;
        EXPECT_EQ(b, c.rgb.c) << c.c << " " << c.m << " " << c.y << " " << c.k;
    }
}

} // namespace
