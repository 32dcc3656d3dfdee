/*
 * Pins both film parameter tables row by row: key, type, display name, and the neutral value along
 * with its QVariant type. Each film's table is its own rows followed by the SharedRows block.
 * ExpectTable therefore appends SharedRows to the film's own list before comparing by position:
 * colour has 36 + 34 = 70 rows and black and white 8 + 34 = 42. Type numbers are QMetaType ids: 1
 * Bool, 2 Int, 6 Double, 10 QString.
 */
#include "engine/parameters/FilmParameterTable.h"

#include "core/parameters/FourCharCode.h"

#include <QMetaType>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One expected row. The key is written as four characters and packed by KeyFromText. type is the
// QMetaType id that both the row and its neutral value must carry.
struct ExpectedRow
{
    const char* key;
    int type;
    QVariant neutral;
    const char* displayName;
};

// The two films' tables, row by row.
const std::vector<ExpectedRow> ColorFilmOwnRows = {
    {"CFwc", 10, QString("RGB: 255 228 191 "), "Warming Color"},
    {"CFco", 10, QString("RGB: 191 243 255 "), "Cooling Color"},
    {"CFfc", 10, QString("RGB: 255 230 160 "), "Filter Color"},
    {"CFfd", 2, 0, "Filter Density"},
    {"CFwa", 2, 0, "Cooling/Warming"},
    {"CFpb", 1, true, "Preserve Brightness"},
    {"CFsb", 2, 0, "Master Saturation"},
    {"CSbr", 2, 0, "Red Saturation"},
    {"CSbg", 2, 0, "Green Saturation"},
    {"CSbb", 2, 0, "Blue Saturation"},
    {"CGgc", 2, 20, "Color Variation"},
    {"CGcs", 2, FourCharCode("CGad"), "Color System"},
    {"CFs1", 1, false, "Enable Strip 1"},
    {"CFs2", 1, false, "Enable Strip 2"},
    {"CFs3", 1, false, "Enable Strip 3"},
    {"CFd1", 10, QString("RGB: 255 0 0 "), "Dye Color 1"},
    {"CFd2", 10, QString("RGB: 0 255 0 "), "Dye Color 2"},
    {"CFd3", 10, QString("RGB: 0 0 255 "), "Dye Color 3"},
    {"CFr1", 2, 100, "Red Filter 1"},
    {"CFr2", 2, 0, "Red Filter 2"},
    {"CFr3", 2, 0, "Red Filter 3"},
    {"CFy1", 2, 100, "Yellow Filter 1"},
    {"CFy2", 2, 100, "Yellow Filter 2"},
    {"CFy3", 2, 0, "Yellow Filter 3"},
    {"CFg1", 2, 0, "Green Filter 1"},
    {"CFg2", 2, 100, "Green Filter 2"},
    {"CFg3", 2, 0, "Green Filter 3"},
    {"CFc1", 2, 0, "Cyan Filter 1"},
    {"CFc2", 2, 100, "Cyan Filter 2"},
    {"CFc3", 2, 100, "Cyan Filter 3"},
    {"CFb1", 2, 0, "Blue Filter 1"},
    {"CFb2", 2, 0, "Blue Filter 2"},
    {"CFb3", 2, 100, "Blue Filter 3"},
    {"CFm1", 2, 100, "Magenta Filter 1"},
    {"CFm2", 2, 0, "Magenta Filter 2"},
    {"CFm3", 2, 100, "Magenta Filter 3"},
};

// Color Film rows 37 to 70 and Black and White rows 9 to 42.
const std::vector<ExpectedRow> SharedRows = {
    {"BWpu", 6, 0.0, "Push Processing"},
    {"CFbo", 2, 0, "Blur Opacity"},
    {"CFbr", 6, 5.0, "Blur Radius"},
    {"CFlb", 2, 0, "Blur Lens"},
    {"CFsa", 6, 0.0, "Sharpen Amount"},
    {"CFsr", 6, 25.0, "Sharpen Radius"},
    {"CFst", 6, 0.0, "Sharpen Threshold"},
    {"CFsl", 1, true, "Sharpen Brightness Only"},
    {"IRho", 2, 0, "Halation Opacity"},
    {"IRhg", 6, 20.0, "Halation Spread"},
    {"CGst", 6, 0.0, "Grain Strength"},
    {"CGsh", 6, 25.0, "Shadow"},
    {"CGmi", 6, 35.0, "Midtone"},
    {"CGhi", 6, 10.0, "Highlight"},
    {"CGgo", 2, 50, "Roughness"},
    {"CGau", 1, true, "Automatic Grain Size"},
    {"CGff", 2, FourCharCode("fiF1"), "Film Format"},
    {"CGsr", 6, 1.0, "Relative Grain Size"},
    {"CGsa", 6, 1.5, "Absolute Grain Size"},
    {"CErg", 10, QString("RGBCurve: 2 0 0 0 0 0 0 1 1"), "RGB"},
    {"CEre", 10, QString("RedCurve: 2 0 0 0 0 0 0 1 1"), "Red"},
    {"CEgr", 10, QString("GreenCurve: 2 0 0 0 0 0 0 1 1"), "Green"},
    {"CEbl", 10, QString("BlueCurve: 2 0 0 0 0 0 0 1 1"), "Blue"},
    {"VXva", 2, 0, "Vignette Amount"},
    {"VXvs", 2, -5, "Vignette Size"},
    {"VXrn", 2, 35, "Vignette Squareness"},
    {"VXvf", 2, 20, "Vignette Feather"},
    {"VXda", 2, 0, "Vignette Distortion Amount"},
    {"VXds", 2, 8, "Vignette Distortion Size"},
    {"DSst", 2, 0, "Dust Amount"},
    {"DSsi", 2, 33, "Dust Size"},
    {"DSss", 2, 0, "Scratch Amount"},
    {"DSsl", 2, 59, "Scratch Length"},
    {"RndS", 2, 0, "Random Seed"},
};

// Eight rows, which follow the 34 shared ones to make the 42 the black and white table holds.
const std::vector<ExpectedRow> BlackAndWhiteOwnRows = {
    {"IRco", 2, 0, "Color Contrast"},
    {"BWcm", 10, QString("33.33 33.33 33.33 1"), "Channel Mixer"},
    {"BW1c", 10, QString("RGB: 60 30 0 "), "Ink 1 Color"},
    {"BW1s", 2, 0, "Ink 1 Strength"},
    {"BW1p", 2, 50, "Ink 1 Position"},
    {"BW2c", 10, QString("RGB: 0 0 60 "), "Ink 2 Color"},
    {"BW2s", 2, 0, "Ink 2 Strength"},
    {"BW2p", 2, 50, "Ink 2 Position"},
};

// Packs exactly four characters big-endian, first character in the top byte, so "fiF1" gives
// 0x66694631, the same value FourCharCode is expected to give.
int KeyFromText(const char* text)
{
    return int((unsigned(text[0]) << 24) | (unsigned(text[1]) << 16) | (unsigned(text[2]) << 8) | unsigned(text[3]));
}

// expected is taken by value, so appending the shared rows leaves the caller's vector unchanged.
void ExpectTable(const QList<FilterParameter>& table, std::vector<ExpectedRow> expected)
{
    expected.insert(expected.end(), SharedRows.begin(), SharedRows.end());
    // ASSERT stops the comparison before indexing past either list when the sizes differ.
    ASSERT_EQ(table.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const FilterParameter& row = table[qsizetype(i)];
        const ExpectedRow& want = expected[i];
        SCOPED_TRACE(want.key);
        EXPECT_EQ(row.key, KeyFromText(want.key));
        EXPECT_EQ(row.type, want.type);
        EXPECT_EQ(row.displayName, QString(want.displayName));
        // The neutral value's own type must match the column. An int 0 would fail against a double
        // row such as "Sharpen Amount", whose neutral is 0.0.
        EXPECT_EQ(row.neutral.typeId(), want.type);
        EXPECT_EQ(row.neutral, want.neutral);
    }
}

TEST(FilmParameterTable, ColorFilmRowsAreThoseOfTheTable)
{
    ExpectTable(ColorFilmParameters(), ColorFilmOwnRows);
}

TEST(FilmParameterTable, BlackAndWhiteRowsAreThoseOfTheTable)
{
    ExpectTable(BlackAndWhiteParameters(), BlackAndWhiteOwnRows);
}

// FourCharCode packs the same way KeyFromText does. The hex and decimal forms of "fiF1" are one
// value, the one the filter test expects as the neutral film format.
TEST(FilmParameterTable, ListValuesAreFourCharacterCodes)
{
    EXPECT_EQ(FourCharCode("fiF1"), 0x66694631);
    EXPECT_EQ(FourCharCode("fiF1"), 1718175281);
    EXPECT_EQ(FourCharCode("CGad"), 0x43476164);
}

} // namespace
