/*
 * Checks CurveSetData, the flat per-channel record that CurveSet writes and reads: a count, up to
 * MaxPoints (x, y) pairs stored interleaved, and four tone values in the order midtones, contrast,
 * shadows, highlights. ChannelToText writes one channel as its name, the count, the four tone
 * values and the pairs. ChannelFromText reads such a line back only into the channel whose name it
 * carries. The tests cover spacing, number format, clamping of the count and how bad or short
 * input is read.
 */
#include "curves/CurveSetData.h"
#include "curves/CurveSet.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Points (0, 0) and (1, 1): slots 0 and 1 keep their zero start, and slots 2 and 3 hold the second
// pair.
CurveSetData IdentityData()
{
    CurveSetData data;
    for (int c = 0; c < CurveSetData::ChannelCount; ++c) {
        data.count[c] = 2;
        data.points[c][2] = 1.0f;
        data.points[c][3] = 1.0f;
    }
    return data;
}

// Every slot holds a recognisable value so that untouched fields show.
CurveSetData FilledData()
{
    CurveSetData data;
    for (int c = 0; c < CurveSetData::ChannelCount; ++c) {
        for (int i = 0; i < 2 * CurveSetData::MaxPoints; ++i) {
            data.points[c][i] = 0.5f;
        }
        data.count[c] = 7;
        data.midtones[c] = 0.25f;
        data.contrast[c] = 0.25f;
        data.shadows[c] = 0.25f;
        data.highlights[c] = 0.25f;
    }
    return data;
}

} // namespace

TEST(CurveSetDataTest, StartsAllZero)
{
    const CurveSetData data;
    EXPECT_EQ(data.count[3], 0);
    // Slot 49 is the y of the 25th pair, the last pair the text forms ever fill.
    EXPECT_EQ(data.points[3][49], 0.0f);
    EXPECT_EQ(data.highlights[3], 0.0f);
}

TEST(CurveSetDataTest, IdentityCurveOfEachChannelInTextForm)
{
    CurveSet curves;
    for (int c = 0; c < CurveSet::ChannelCount; ++c) {
        curves.SetPoint(c, 0.0f, 0.0f);
        curves.SetPoint(c, 1.0f, 1.0f);
    }
    CurveSetData data;
    curves.GetData(data);

    // Channel indices 0 to 3 name the line RGBCurve, RedCurve, GreenCurve and BlueCurve; the four
    // zeros after the count are the tone values.
    EXPECT_EQ(data.ChannelToText(0), "RGBCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data.ChannelToText(1), "RedCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data.ChannelToText(2), "GreenCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data.ChannelToText(3), "BlueCurve: 2 0 0 0 0 0 0 1 1");
}

TEST(CurveSetDataTest, NumbersAreWrittenWithSixSignificantDigits)
{
    CurveSetData data;
    data.count[1] = 3;
    data.midtones[1] = 0.57f;
    data.contrast[1] = 0.00001f;
    data.shadows[1] = -0.25f;
    data.highlights[1] = 0.0001f;
    const float points[] = {1.0f / 3.0f, 2.0f / 3.0f, 0.1f, 123456.0f, 1234567.0f, -1.0f};
    std::copy(std::begin(points), std::end(points), data.points[1]);

    // Numbers come out like printf's %g: 1234567 becomes 1.23457e+06, 1/3 becomes 0.333333 and
    // 0.00001 becomes 1e-05. Only count pairs, here 3, are written.
    EXPECT_EQ(data.ChannelToText(1), "RedCurve: 3 0.57 1e-05 -0.25 0.0001 0.333333 0.666667 0.1 123456 1.23457e+06 -1");
}

TEST(CurveSetDataTest, ReadsTheWrittenFormAndTheOlderSpellings)
{
    const CurveSetData identity = IdentityData();
    const char* texts[] = {
        "RGBCurve: 2 0 0 0 0 0 0 1 1",
        "RGBCurve:  2 0 0 0 0 0 0 1 1",
        "RGBCurve: 2 0 0 0 0 0 0  1 1 ",
        "  RGBCurve:   2 0 0 0 0   0 0  1 1  ",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Starting from data that differs in the count and in one point proves the text was
        // actually read.
        CurveSetData data = IdentityData();
        data.count[0] = 0;
        data.points[0][2] = 0.0f;
        data.ChannelFromText(0, QString::fromLatin1(text));
        EXPECT_EQ(data, identity);
    }
}

TEST(CurveSetDataTest, RoundTripKeepsTheWrittenDigits)
{
    CurveSetData data;
    data.ChannelFromText(2, "GreenCurve: 3 -0.2 0.57 1e-05 0 0 0.1 0.333333 0.4 1 0.9");

    EXPECT_EQ(data.count[2], 3);
    EXPECT_FLOAT_EQ(data.midtones[2], -0.2f);
    EXPECT_FLOAT_EQ(data.contrast[2], 0.57f);
    EXPECT_FLOAT_EQ(data.shadows[2], 0.00001f);
    EXPECT_FLOAT_EQ(data.points[2][1], 0.1f);
    EXPECT_FLOAT_EQ(data.points[2][2], 0.333333f);
    EXPECT_EQ(data.ChannelToText(2), "GreenCurve: 3 -0.2 0.57 1e-05 0 0 0.1 0.333333 0.4 1 0.9");
}

TEST(CurveSetDataTest, TextOfAnotherChannelOrNoTextLeavesTheDataUnchanged)
{
    const char* texts[] = {"RGBCurve: 2 0 0 0 0 0 0 1 1",  "rgbcurve: 2 0 0 0 0 0 0 1 1", "", "   ",
                           "RedCurve:\t2 0 0 0 0 0 0 1 1", "RedCurve:2 0 0 0 0 0 0 1 1"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CurveSetData data = FilledData();
        data.ChannelFromText(1, QString::fromLatin1(text));
        EXPECT_EQ(data, FilledData());
    }

    CurveSetData data = FilledData();
    // Channel indices outside 0 to 3 are ignored on reading, and writing one gives an empty
    // string.
    data.ChannelFromText(4, "RGBCurve: 2 0 0 0 0 0 0 1 1");
    data.ChannelFromText(-1, "RGBCurve: 2 0 0 0 0 0 0 1 1");
    EXPECT_EQ(data, FilledData());
    EXPECT_EQ(data.ChannelToText(4), QString());
}

TEST(CurveSetDataTest, AtMostTwentyFivePointsAreRead)
{
    QString text = "BlueCurve: 30 0 0 0 0";
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral(" %1 %2").arg(i).arg(100 + i);
    }
    CurveSetData data = FilledData();
    data.ChannelFromText(3, text);

    // Thirty pairs are offered; the count is cut to 25, and the 25th pair (i = 24) fills slots 48
    // and 49.
    EXPECT_EQ(data.count[3], 25);
    EXPECT_EQ(data.points[3][0], 0.0f);
    EXPECT_EQ(data.points[3][1], 100.0f);
    EXPECT_EQ(data.points[3][48], 24.0f);
    EXPECT_EQ(data.points[3][49], 124.0f);
    EXPECT_TRUE(data.ChannelToText(3).endsWith(" 24 124"));
}

TEST(CurveSetDataTest, MissingPointPartsKeepThePreviousPoints)
{
    CurveSetData data = FilledData();
    // The third pair has only its x and the fourth is missing.
    data.ChannelFromText(0, "RGBCurve: 4 0 0 0 0 0 0 1 1 0.75");

    EXPECT_EQ(data.count[0], 4);
    EXPECT_EQ(data.points[0][2], 1.0f);
    // The lone x 0.75 of the third pair is not stored: its slots keep the 0.5 they held, as do
    // those of the fourth pair, while the count stays 4.
    EXPECT_EQ(data.points[0][4], 0.5f);
    EXPECT_EQ(data.points[0][5], 0.5f);
    EXPECT_EQ(data.points[0][6], 0.5f);
    EXPECT_EQ(data.points[0][7], 0.5f);
}

TEST(CurveSetDataTest, MalformedNumbersReadAsZero)
{
    struct Case
    {
        const char* text;
        int count;
    };
    // Counts that are not a plain in-range integer (x, 2.0, 99999999999, -3, or none at all) read
    // as 0, while +1 counts as 1. Tone values that are missing or not plain finite numbers, such
    // as nan, inf, 1e39, 0x10 or a comma, read as 0 rather than keeping the old 0.25.
    const Case cases[] = {
        {"RGBCurve: x abc 0.5x nan inf", 0},
        {"RGBCurve: 2.0 -inf 1e39 NaN 0x10 nan inf", 0},
        {"RGBCurve: 99999999999 0 0 0 0", 0},
        {"RGBCurve: -3 0 0 0 0", 0},
        {"RGBCurve:", 0},
        {"RGBCurve: 1", 1},
        {"RGBCurve: +1 , , , , 0.5 0.5", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CurveSetData data = FilledData();
        data.ChannelFromText(0, QString::fromLatin1(c.text));
        EXPECT_EQ(data.count[0], c.count);
        EXPECT_EQ(data.midtones[0], 0.0f);
        EXPECT_EQ(data.contrast[0], 0.0f);
        EXPECT_EQ(data.shadows[0], 0.0f);
        EXPECT_EQ(data.highlights[0], 0.0f);
    }

    CurveSetData data = FilledData();
    data.ChannelFromText(0, "RGBCurve: 1 0 0 0 0 nan -inf");
    EXPECT_EQ(data.points[0][0], 0.0f);
    EXPECT_EQ(data.points[0][1], 0.0f);
}

TEST(CurveSetDataTest, OutOfRangeCountsAreNotWrittenBeyondTheLimit)
{
    CurveSetData data = FilledData();
    data.count[0] = 1000;
    data.count[1] = -5;

    // A count of 1000 writes 25 pairs: six words (name, count and four tone values) plus 50
    // numbers. A negative count writes count 0 and no pairs.
    EXPECT_EQ(data.ChannelToText(0).split(' ').size(), 6 + 2 * 25);
    EXPECT_EQ(data.ChannelToText(1), "RedCurve: 0 0.25 0.25 0.25 0.25");
}
