/*
 * Tests ReadPreviousVersionSetting, which reads a settings document of the earlier format against
 * a filter's neutral values. The result starts from the neutral map, each value found is converted
 * to the kind of its neutral value, texts become per-locale maps, and each problem adds a line to
 * the error text.
 */
#include "filter/PreviousVersionSetting.h"
#include "tests/filter/SettingFixtures.h"

#include <gtest/gtest.h>

namespace {

constexpr int KeyRoughness = FourCharCode("CGgo");  // int
constexpr int KeyBlurRadius = FourCharCode("CFbr"); // double
constexpr int KeyBrightness = FourCharCode("CFpb"); // bool
constexpr int KeyColor = FourCharCode("CFwc");      // string
constexpr int KeyFilmFormat = FourCharCode("CGff"); // int
constexpr int Format135 = FourCharCode("fiF1");

// A filter's neutral values in miniature: one key of every kind and the meta keys.
ParameterMap NeutralValues()
{
    ParameterMap map;
    map.insert(KeySEna, QString());
    map.insert(KeySEca, QString());
    map.insert(KeySEde, QString());
    map.insert(KeySEus, false);
    map.insert(KeySEmo, false);
    map.insert(KeyRoughness, 50);
    map.insert(KeyBlurRadius, 5.0);
    map.insert(KeyBrightness, true);
    map.insert(KeyColor, QString("RGB: 255 228 191 "));
    map.insert(KeyFilmFormat, Format135);
    return map;
}

struct Reading
{
    bool ok;
    ParameterMap map;
    QString errors;
};

// Returns the success flag, the map written and the error text together.
Reading Read(const QString& document, const ParameterMap& neutral = NeutralValues())
{
    Reading reading {false, {}, {}};
    reading.map.insert(0x11111111, 1); // anything the caller's map held is replaced
    reading.ok = ReadPreviousVersionSetting(document, neutral, &reading.map, &reading.errors);
    return reading;
}

} // namespace

TEST(PreviousVersionSetting, OldRootAttributesBecomeTheCurrentLocalesTexts)
{
    // Keys absent from the document keep their neutral values; the name and category on the
    // fixture's root become en_US entries, the locale in use here.
    const Reading reading = Read(OldSetting(Param(KeyRoughness, "12")));

    ASSERT_TRUE(reading.ok);
    EXPECT_EQ(reading.errors, "");
    ParameterMap expected = NeutralValues();
    expected.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}});
    expected.insert(KeySElc, QVariantMap {{"en_US", "Travel"}});
    expected.insert(KeyRoughness, 12);
    EXPECT_EQ(reading.map, expected);
}

TEST(PreviousVersionSetting, CurrentFormKeepsItsLanguageEntries)
{
    // With Japanese as the default locale, entries of the languages element keep their own locale,
    // the root's name is not used, and the de_DE entry with an empty name is left out.
    const ScopedDefaultLocale japanese("ja_JP");
    const Reading reading =
        Read(R"(<setting set="Velarix 3" filter="ColorFilm" qmxml_version="1" name="Ignored"><languages>)"
             R"(<lang locale="en_US" name="Dusk" category="Travel" desc="Light"/><lang locale="de_DE" name=""/>)"
             R"(</languages></setting>)");

    ASSERT_TRUE(reading.ok);
    EXPECT_EQ(reading.map.value(KeySEls), QVariantMap({{"en_US", "Dusk"}}));
    EXPECT_EQ(reading.map.value(KeySElc), QVariantMap({{"en_US", "Travel"}}));
    EXPECT_EQ(reading.map.value(KeySEld), QVariantMap({{"en_US", "Light"}}));
}

TEST(PreviousVersionSetting, ConvertsByTheNeutralKind)
{
    // Ints are cut toward zero, so 34.9 gives 34 and -2.7 gives -2; bool text is matched without
    // case, with yes as true and 0 as false; 3 for a double key stays a double, and strings keep
    // their trailing space.
    const struct
    {
        int key;
        const char* text;
        QVariant expected;
    } cases[] = {
        {KeyRoughness, "12", 12},
        {KeyRoughness, "34.9", 34},
        {KeyRoughness, "-2.7", -2},
        {KeyRoughness, "2147483647", 2147483647},
        {KeyBlurRadius, "8.51", 8.51},
        {KeyBlurRadius, "3", 3.0},
        {KeyBrightness, "True", true},
        {KeyBrightness, "yes", true},
        {KeyBrightness, "FALSE", false},
        {KeyBrightness, "0", false},
        {KeyColor, "RGB: 1 2 3 ", QString("RGB: 1 2 3 ")},
        {KeySEus, "true", true},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(OldSetting(Param(c.key, c.text)));

        EXPECT_TRUE(reading.ok) << c.text;
        EXPECT_EQ(reading.map.value(c.key), c.expected) << c.text;
        // So 3 must come back as a double and true as a bool, not merely as an equal value.
        EXPECT_EQ(reading.map.value(c.key).typeId(), c.expected.typeId()) << c.text;
    }
}

TEST(PreviousVersionSetting, ReportsEveryProblemWithItsLine)
{
    // An unknown key is reported in decimal (0x5A5A5A5A as 1515870810), yet reading goes on and
    // succeeds. A negative or non-numeric key, an empty param, an int out of range or nan, an inf
    // or unreadable double, or a cut or empty document each make reading fail.
    const struct
    {
        QString document;
        bool ok;
        const char* errors;
    } cases[] = {
        {OldSetting(Param(0x5A5A5A5A, "1") + Param(KeyRoughness, "7")), true,
         "keyid 1515870810 does not exist in the new settings\n"},
        {OldSetting(Param(-5, "1")), false, "keyid \"-5\" was not a number\n"},
        {OldSetting("<param keyid=\"CGgo\">1</param>"), false, "keyid \"CGgo\" was not a number\n"},
        {OldSetting(QString("<param keyid=\"%1\"/>").arg(KeyRoughness)), false,
         "There were no characters for keyid \"1128753007\" \n"},
        {OldSetting(Param(KeyRoughness, "word")), false, "could not convert \"word\" to int for key 1128753007\n"},
        {OldSetting(Param(KeyRoughness, "1e300")), false, "could not convert \"1e300\" to int for key 1128753007\n"},
        {OldSetting(Param(KeyRoughness, "nan")), false, "could not convert \"nan\" to int for key 1128753007\n"},
        {OldSetting(Param(KeyBlurRadius, "inf")), false, "could not convert \"inf\" to double for key 1128686194\n"},
        {OldSetting(Param(KeyBlurRadius, "%2")), false, "could not convert \"%2\" to double for key 1128686194\n"},
        {OldSetting(Param(KeyRoughness, "7")).chopped(20), false, "Error found while trying to read setting\n"},
        {"", false, "Error found while trying to read setting\n"},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(c.document);

        EXPECT_EQ(reading.ok, c.ok) << c.errors;
        // Error text is compared whole, with a newline ending each line.
        EXPECT_EQ(reading.errors, c.errors);
    }
}
