/*
 * Checks the four typed getters of a ParameterMap against each kind of stored value: each case
 * stores one QVariant under one key and reads it back as int, double, bool and string. A key that
 * is missing must read as zero, false or an empty string, and a read through a shared copy must
 * neither add the key nor detach the copy.
 */
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/FourCharCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr int Key = FourCharCode("CFbr");

// One stored value and what each of the four getters must make of it.
struct ConversionCase
{
    QVariant stored;
    int asInt;
    double asDouble;
    bool asBool;
    QString asString;
};

// NaN never compares equal to itself, so a NaN expectation is checked with isnan instead.
void ExpectSameDouble(double actual, double expected)
{
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace

TEST(ParameterGetters, ConvertEveryKindAsStoredOrByItsRule)
{
    // NaN and the infinities read as themselves as double, but as 0 as int and as an empty string.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Doubles round halves upwards: 2.5 gives 3 and -2.5 gives -2. 0.49999999999999994 must give
    // 0, though adding 0.5 to it gives exactly 1.0 in double. A rounded value outside int gives 0:
    // 2147483647.5 rounds to 2^31 and fails, while -2147483648.5 rounds to -2^31 and fits. As text
    // a double keeps 15 significant digits, so 1/3 ends after fifteen 3s. A string gives an int
    // only when it is a plain decimal integer, and gives false only when it is empty, "0" or
    // "false" in any case.
    const ConversionCase cases[] = {
        // int
        {7, 7, 7.0, true, "7"},
        {-5, -5, -5.0, true, "-5"},
        {0, 0, 0.0, false, "0"},
        {1718175281, 1718175281, 1718175281.0, true, "1718175281"},
        // double: rounded halves upwards, 15 significant digits as text
        {2.5, 3, 2.5, true, "2.5"},
        {-2.5, -2, -2.5, true, "-2.5"},
        {2.4999, 2, 2.4999, true, "2.4999"},
        {-2.6, -3, -2.6, true, "-2.6"},
        {0.49999999999999994, 0, 0.49999999999999994, true, "0.5"},
        {25.0, 25, 25.0, true, "25"},
        {8.51, 9, 8.51, true, "8.51"},
        {3.945833, 4, 3.945833, true, "3.945833"},
        {1.0 / 3.0, 0, 1.0 / 3.0, true, "0.333333333333333"},
        {0.0, 0, 0.0, false, "0"},
        {2147483647.4, 2147483647, 2147483647.4, true, "2147483647.4"},
        {2147483647.5, 0, 2147483647.5, true, "2147483647.5"},
        {-2147483648.5, -2147483647 - 1, -2147483648.5, true, "-2147483648.5"},
        {-2147483648.6, 0, -2147483648.6, true, "-2147483648.6"},
        {1e20, 0, 1e20, true, "1e+20"},
        {nan, 0, nan, true, ""},
        {inf, 0, inf, true, ""},
        {-inf, 0, -inf, true, ""},
        // bool
        {true, 1, 1.0, true, "true"},
        {false, 0, 0.0, false, "false"},
        // string
        {"12", 12, 12.0, true, "12"},
        {"-7", -7, -7.0, true, "-7"},
        {"12.5", 0, 12.5, true, "12.5"},
        {"1e3", 0, 1000.0, true, "1e3"},
        {"2147483648", 0, 2147483648.0, true, "2147483648"},
        {"0x10", 0, 0.0, true, "0x10"},
        {"abc", 0, 0.0, true, "abc"},
        {"nan", 0, 0.0, true, "nan"},
        {"inf", 0, 0.0, true, "inf"},
        {"1e400", 0, 0.0, true, "1e400"},
        {"", 0, 0.0, false, ""},
        {"0", 0, 0.0, false, "0"},
        {"False", 0, 0.0, false, "False"},
        {"FALSE", 0, 0.0, false, "FALSE"},
        {"yes", 0, 0.0, true, "yes"},
        {"true", 0, 0.0, true, "true"},
        // language map and no value at all convert to nothing
        {QVariantMap {{"en_US", "Dusk"}}, 0, 0.0, false, ""},
        {QVariant(), 0, 0.0, false, ""},
    };

    // A QVariant with no value has no type name, so the trace prints "invalid" instead.
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.stored.typeName() ? c.stored.typeName() : "invalid") + " " +
                     c.stored.toString().toStdString());
        // Each case gets a fresh map, so no earlier case's key is left over.
        ParameterMap map;
        map.insert(Key, c.stored);

        EXPECT_EQ(GetIntParameter(map, Key), c.asInt);
        ExpectSameDouble(GetDoubleParameter(map, Key), c.asDouble);
        EXPECT_EQ(GetBoolParameter(map, Key), c.asBool);
        EXPECT_EQ(GetStringParameter(map, Key).toStdString(), c.asString.toStdString());
    }
}

TEST(ParameterGetters, MissingKeyReadsAsZeroAndLeavesTheMapAlone)
{
    ParameterMap original;
    original.insert(FourCharCode("CFbo"), 5);
    // The copy shares its data with the original until something writes to it.
    const ParameterMap shared = original;

    EXPECT_EQ(GetIntParameter(shared, Key), 0);
    EXPECT_EQ(GetDoubleParameter(shared, Key), 0.0);
    EXPECT_FALSE(GetBoolParameter(shared, Key));
    EXPECT_EQ(GetStringParameter(shared, Key), QString());
    EXPECT_EQ(GetIntParameter(shared, FourCharCode("CFbo")), 5);

    EXPECT_FALSE(shared.contains(Key));
    // Four entries: the one inserted here plus the three empty language maps a fresh map holds.
    EXPECT_EQ(shared.size(), 4);
    EXPECT_FALSE(shared.isDetached()) << "a read must not detach a shared copy";
}
