#include "filter/PreviousVersionSetting.h"
#include "tests/filter/SettingFixtures.h"

#include <gtest/gtest.h>

namespace {

constexpr int kKeyRoughness = FourCharCode("CGgo");  // int
constexpr int kKeyBlurRadius = FourCharCode("CFbr"); // double
constexpr int kKeyBrightness = FourCharCode("CFpb"); // bool
constexpr int kKeyColor = FourCharCode("CFwc");      // string
constexpr int kKeyFilmFormat = FourCharCode("CGff");
constexpr int kKeyColorSystem = FourCharCode("CGcs");
constexpr int kFormat135 = FourCharCode("fiF1");
constexpr int kFormat120 = FourCharCode("fiF2");
constexpr int kFormat4x5 = FourCharCode("fiF3");
constexpr int kAdditive = FourCharCode("CGad");
constexpr int kSubtractive = FourCharCode("CGsu");

// A filter's neutral values in miniature: one key of every kind and the meta keys.
ParameterMap NeutralValues()
{
    ParameterMap map;
    map.insert(KeySEna, QString());
    map.insert(KeySEca, QString());
    map.insert(KeySEde, QString());
    map.insert(KeySEus, false);
    map.insert(KeySEmo, false);
    map.insert(kKeyRoughness, 50);
    map.insert(kKeyBlurRadius, 5.0);
    map.insert(kKeyBrightness, true);
    map.insert(kKeyColor, QString("RGB: 255 228 191 "));
    map.insert(kKeyFilmFormat, kFormat135);
    return map;
}

struct Reading
{
    bool ok;
    ParameterMap map;
    QString errors;
};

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
    const Reading reading = Read(OldSetting(Param(kKeyRoughness, "12")));

    ASSERT_TRUE(reading.ok);
    EXPECT_EQ(reading.errors, "");
    ParameterMap expected = NeutralValues();
    expected.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}});
    expected.insert(KeySElc, QVariantMap {{"en_US", "Travel"}});
    expected.insert(kKeyRoughness, 12);
    EXPECT_EQ(reading.map, expected);
}

TEST(PreviousVersionSetting, CurrentFormKeepsItsLanguageEntries)
{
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
    const struct
    {
        int key;
        const char* text;
        QVariant expected;
    } cases[] = {
        {kKeyRoughness, "12", 12},
        {kKeyRoughness, "34.9", 34},
        {kKeyRoughness, "-2.7", -2},
        {kKeyRoughness, "2147483647", 2147483647},
        {kKeyBlurRadius, "8.51", 8.51},
        {kKeyBlurRadius, "3", 3.0},
        {kKeyBrightness, "True", true},
        {kKeyBrightness, "yes", true},
        {kKeyBrightness, "FALSE", false},
        {kKeyBrightness, "0", false},
        {kKeyColor, "RGB: 1 2 3 ", QString("RGB: 1 2 3 ")},
        {KeySEus, "true", true},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(OldSetting(Param(c.key, c.text)));

        EXPECT_TRUE(reading.ok) << c.text;
        EXPECT_EQ(reading.map.value(c.key), c.expected) << c.text;
        EXPECT_EQ(reading.map.value(c.key).typeId(), c.expected.typeId()) << c.text;
    }
}

TEST(PreviousVersionSetting, ReportsEveryProblemWithItsLine)
{
    const struct
    {
        QString document;
        bool ok;
        const char* errors;
    } cases[] = {
        {OldSetting(Param(0x5A5A5A5A, "1") + Param(kKeyRoughness, "7")), true,
         "keyid 1515870810 does not exist in the new settings\n"},
        {OldSetting(Param(-5, "1")), false, "keyid \"-5\" was not a number\n"},
        {OldSetting("<param keyid=\"CGgo\">1</param>"), false, "keyid \"CGgo\" was not a number\n"},
        {OldSetting(QString("<param keyid=\"%1\"/>").arg(kKeyRoughness)), false,
         "There were no characters for keyid \"1128753007\" \n"},
        {OldSetting(Param(kKeyRoughness, "word")), false, "could not convert \"word\" to int for key 1128753007\n"},
        {OldSetting(Param(kKeyRoughness, "1e300")), false, "could not convert \"1e300\" to int for key 1128753007\n"},
        {OldSetting(Param(kKeyRoughness, "nan")), false, "could not convert \"nan\" to int for key 1128753007\n"},
        {OldSetting(Param(kKeyBlurRadius, "inf")), false, "could not convert \"inf\" to double for key 1128686194\n"},
        {OldSetting(Param(kKeyBlurRadius, "%2")), false, "could not convert \"%2\" to double for key 1128686194\n"},
        {OldSetting(Param(kKeyRoughness, "7")).chopped(20), false, "Error found while trying to read setting\n"},
        {"", false, "Error found while trying to read setting\n"},
    };
    for (const auto& c : cases) {
        const Reading reading = Read(c.document);

        EXPECT_EQ(reading.ok, c.ok) << c.errors;
        EXPECT_EQ(reading.errors, c.errors);
    }
}

TEST(PreviousVersionSetting, UpgradesFilmFormatAndColorSystem)
{
    const struct
    {
        int stored;
        int format;
        int system;
    } cases[] = {
        {0, kFormat135, kAdditive},
        {1, kFormat120, kSubtractive},
        {2, kFormat4x5, kAdditive},
        {7, kFormat135, kAdditive},
        {kFormat120, kFormat120, kAdditive},
        {kFormat4x5, kFormat4x5, kAdditive},
        {kFormat135, kFormat135, kAdditive},
        {kAdditive, kFormat135, kAdditive},
        {kSubtractive, kFormat135, kSubtractive},
    };
    for (const auto& c : cases) {
        ParameterMap map;
        map.insert(kKeyFilmFormat, c.stored);
        map.insert(kKeyColorSystem, c.stored);

        UpgradePreviousVersionValues(&map);

        EXPECT_EQ(map.value(kKeyFilmFormat), c.format) << c.stored;
        EXPECT_EQ(map.value(kKeyColorSystem), c.system) << c.stored;
    }
}

TEST(PreviousVersionSetting, UpgradeAddsNoKey)
{
    ParameterMap map;
    map.insert(kKeyRoughness, 1);

    UpgradePreviousVersionValues(&map);

    EXPECT_EQ(map.keys(), (QList<int> {kKeyRoughness, KeySElc, KeySEld, KeySEls}));
}
