/*
 * Checks the reading side of the router. DecodeUtf16 is run against a table of byte inputs.
 * SettingDocument is checked for how it reads root attributes and the root's first CDATA section,
 * and for refusing malformed or entity-expanding text. IsPlainFileName is checked to accept only
 * single path components. Each test builds its own objects, so no state passes between them.
 */
#include "router/SettingFileReader.h"
#include "router/SettingDocument.h"

#include <gtest/gtest.h>

namespace {

// One table row: label names the generated test, decoded says whether Success is expected, and
// text is what the output must hold afterwards.
struct DecodeCase
{
    const char* label;
    QByteArray bytes;
    bool decoded;
    QString text;
};

class DecodeUtf16Test : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeUtf16Test, AcceptsOnlyUtf16WithItsMark)
{
    const DecodeCase& c = GetParam();
    // The output is preset so that failing rows, which expect an empty string, show that a failed
    // decode clears it rather than leaving it untouched.
    QString text = QStringLiteral("left over");
    EXPECT_EQ(DecodeUtf16(c.bytes, &text), c.decoded ? ResultCode::Success : ResultCode::Failure);
    EXPECT_EQ(text, c.text);
}

// Rows cover both byte orders, units above 0xFF and an unpaired surrogate that is passed through
// unchanged. Failing rows cover an odd byte count, no bytes, a mark alone, no mark at all and a
// UTF-8 mark. The lambda names each instance after its label.
INSTANTIATE_TEST_SUITE_P(Table, DecodeUtf16Test,
                         testing::Values(DecodeCase {"LittleEndian", QByteArray("\xFF\xFE<\0a\0", 6), true, "<a"},
                                         DecodeCase {"BigEndian", QByteArray("\xFE\xFF\0<\0a", 6), true, "<a"},
                                         DecodeCase {"HighUnits", QByteArray("\xFF\xFE\x00\x01\xFF\x00", 6), true,
                                                     QStringLiteral(u"\u0100\u00FF")},
                                         DecodeCase {"UnpairedSurrogatePasses", QByteArray("\xFE\xFF\xD8\x00", 4), true,
                                                     QString(QChar(0xD800))},
                                         DecodeCase {"ThreeBytes", QByteArray("\xFF\xFE<", 3), false, {}},
                                         DecodeCase {"Empty", QByteArray(), false, {}},
                                         DecodeCase {"MarkOnly", QByteArray("\xFF\xFE", 2), false, {}},
                                         DecodeCase {"Utf8", QByteArray("<?xml"), false, {}},
                                         DecodeCase {"Utf8WithMark", QByteArray("\xEF\xBB\xBF<a/>"), false, {}},
                                         DecodeCase {"OddByteAfterMark", QByteArray("\xFF\xFE<\0a\0b", 7), false, {}}),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.label); });

// The internal entity expands inside set, and character references give a tab, the letter between
// Color and ilm, and a line feed. Trimming happens after expansion: tab, ColorFilm, line feed
// becomes ColorFilm.
TEST(SettingDocumentTest, ReadsRootAttributesTrimmedWithReferencesResolved)
{
    SettingDocument document;
    ASSERT_TRUE(document.Parse(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                              "<!DOCTYPE setting [<!ENTITY product \"Velarix 3\">]>\r\n"
                                              "<setting set=\" &product; \" filter=\"&#9;Color&#x46;ilm&#10;\" "
                                              "name=\"&#160;x&#160;\"><child set=\"inner\"/></setting>")));
    EXPECT_EQ(document.RootName(), "setting");
    EXPECT_EQ(document.Attribute("set"), "Velarix 3");
    EXPECT_EQ(document.Attribute("filter"), "ColorFilm");
    // Only blanks, tabs, carriage returns and line feeds are trimmed.
    EXPECT_EQ(document.Attribute("name"), QStringLiteral(u"\u00A0x\u00A0"));
    // Attribute names are matched case-sensitively, and a missing attribute reads as an empty
    // string.
    EXPECT_EQ(document.Attribute("Set"), "");
}

TEST(SettingDocumentTest, FirstCDataOfTheRootKeepsCarriageReturns)
{
    SettingDocument document;
    ASSERT_TRUE(document.Parse(QStringLiteral("<oldstyle_setting name=\"a\">\r\n"
                                              "<inner><![CDATA[nested]]></inner>text"
                                              "<![CDATA[one\r\ntwo\rthree\n<![CDATA[ end]]>"
                                              "<![CDATA[second]]></oldstyle_setting>")));
    // Only the first CDATA section directly in the root counts: the one inside inner is skipped,
    // and so is second. Carriage returns stay unnormalized, and a nested CDATA opener is plain
    // text, since the section ends at the first closing marker.
    EXPECT_EQ(document.FirstCData(), QStringLiteral("one\r\ntwo\rthree\n<![CDATA[ end"));
}

TEST(SettingDocumentTest, RefusesWhatIsNotAWellFormedDocument)
{
    // Six entity levels, each repeating the one below ten times, so set would expand to 20 × 10^5
    // = 2,000,000 characters.
    const QString bomb =
        QStringLiteral("<!DOCTYPE s [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                       "<setting set=\"&f;\" filter=\"ColorFilm\"/>");
    // The other refusals are empty text, a declaration with no root, an unclosed root, two roots
    // and bare text. The message shows the first 60 characters of the input.
    for (const QString& text : {QString(), QStringLiteral("<?xml version=\"1.0\"?>"), QStringLiteral("<setting>"),
                                QStringLiteral("<setting/><setting/>"), QStringLiteral("just text"), bomb}) {
        SettingDocument document;
        EXPECT_FALSE(document.Parse(text)) << text.left(60).toStdString();
    }
}

TEST(IsPlainFileNameTest, AcceptsOneComponentOnly)
{
    // Blanks are accepted, and so are dots anywhere except as a whole name of one or two dots.
    for (const char* name : {"ColorFilm", "Velarix 3", "..x", "x..", ".hidden", "a b.f1s"})
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(name))) << name;
    // Refused names: empty, . and .., either slash, and control characters including U+0085.
    for (const QString& name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("../x"),
          QStringLiteral("a\\b"), QStringLiteral("a\nb"), QStringLiteral("a\tb"), QStringLiteral(u"a\u0085b")})
        EXPECT_FALSE(IsPlainFileName(name)) << name.toStdString();
}

} // namespace
