/*
 * Tests the reading side of the setting format: LoadSettingFile and ParseSettingString fill a
 * ParameterMap, and ReadSettingFileHeader checks the header and returns only the name, category
 * and description. The texts come back for every locale, and the single-text keys hold the
 * language chosen by the default locale. Parameter text is converted by the type registered for
 * its key, so the fixture registers the keys before each test. The cases also cover round trips
 * through the writer, what a refused document leaves in the map or outputs, and how the number of
 * allocations grows with file size.
 */
#include "filter/SettingReader.h"
#include "filter/SettingWriter.h"
#include "tests/filter/AllocationCounter.h"
#include "tests/filter/SettingFixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

constexpr int KeyRoughness = FourCharCode("CGgo");    // int
constexpr int KeyBlurRadius = FourCharCode("CFbr");   // double
constexpr int KeyBrightness = FourCharCode("CFpb");   // bool
constexpr int KeyVignetteSize = FourCharCode("VXvs"); // int

// Most documents carry this one English entry, because a document without any language is refused.
const QString English = R"(<lang locale="en_US" name="Dusk" category="Travel" desc="Evening light"/>)";

QString Document(const QString& rootAttributes, const QString& body)
{
    // Parameters built with Param are placed in the body next to the lang entries, inside the
    // languages element.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<setting %1><languages>%2</languages></setting>\n")
        .arg(rootAttributes, body);
}

QString CurrentDocument(const QString& body)
{
    // The header that the reader accepts as current: this product, the ColorFilm filter and format
    // version 1.
    return Document(R"(set="Velarix 3" filter="ColorFilm" qmxml_version="1")", body);
}

class SettingReader : public ::testing::Test
{
protected:
    void SetUp() override { RegisterFixtureKeys(); }
};

} // namespace

TEST_F(SettingReader, WrittenSettingReadsBackWithTheTextsOfTheChosenLanguage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Travel__Dusk.f1s");
    // The same map is written both as a file and as a string, and both must read back to the same
    // expected map.
    ASSERT_TRUE(WriteSettingFile(path, FixtureMap(), "ColorFilm"));
    QString document;
    ASSERT_TRUE(SettingToXmlString(&document, FixtureMap(), "ColorFilm"));

    // Categories and descriptions come back for every named locale; the empty value and the
    // unregistered key are not read.
    ParameterMap expected = FixtureMap();
    // Locales are taken from the names map (en_US and ja_JP). fr_FR, which has a category but no
    // name, is dropped, and each named locale that had no text gets an empty one.
    expected.insert(KeySElc, QVariantMap {{"en_US", "B&W Films"}, {"ja_JP", ""}});
    expected.insert(KeySEld, QVariantMap {{"en_US", ""}, {"ja_JP", "say \"hi\" <now>\n\tok"}});
    // The unregistered key and the empty CFd1 value are not read back.
    expected.remove(KeyUnregistered);
    expected.remove(FourCharCode("CFd1"));

    ParameterMap fromFile;
    ASSERT_TRUE(LoadSettingFile(path, &fromFile));
    EXPECT_EQ(fromFile, expected);
    ParameterMap fromString;
    ASSERT_TRUE(ParseSettingString(document, &fromString));
    EXPECT_EQ(fromString, expected);

    // With Japanese as the default locale, the single-text keys take the ja_JP texts, including
    // the empty category that reading filled in.
    ScopedDefaultLocale japanese("ja_JP");
    ASSERT_TRUE(LoadSettingFile(path, &fromFile));
    EXPECT_EQ(fromFile.value(KeySEna).toString(), QString::fromUtf8("夕暮れ「朝」"));
    EXPECT_EQ(fromFile.value(KeySEca).toString(), "");
    EXPECT_EQ(fromFile.value(KeySEde).toString(), "say \"hi\" <now>\n\tok");
}

TEST_F(SettingReader, ChoosesTheCurrentLocaleThenEnglishThenTheFirstLocale)
{
    const QString englishAndJapanese = English + R"(<lang locale="ja_JP" name="Yugure" category="Tabi" desc="Yoru"/>)";
    const QString frenchAndGerman = R"(<lang locale="fr_FR" name="Crepuscule" category="Voyage" desc=""/>)"
                                    R"(<lang locale="de_DE" name="Abend" category="Reise" desc="Licht"/>)";
    const struct
    {
        const char* locale;
        QString languages;
        const char* name;
        const char* category;
        // de_DE and "C" are not in the document, so English is chosen. In the it_IT case there is
        // no English, and the expectation is the German entry although fr_FR comes first in the
        // document, which shows that "first" means first in locale order.
        const char* description;
    } cases[] = {
        {"ja_JP", englishAndJapanese, "Yugure", "Tabi", "Yoru"},
        {"de_DE", englishAndJapanese, "Dusk", "Travel", "Evening light"},
        {"C", englishAndJapanese, "Dusk", "Travel", "Evening light"},
        {"it_IT", frenchAndGerman, "Abend", "Reise", "Licht"},
        // A language without a name is no language.
        {"ja_JP", English + R"(<lang locale="ja_JP" name="" category="Tabi"/><lang name="X"/>)", "Dusk", "Travel",
         "Evening light"},
    };
    for (const auto& c : cases) {
        ScopedDefaultLocale locale(c.locale);
        ParameterMap map;
        ASSERT_TRUE(ParseSettingString(CurrentDocument(c.languages), &map)) << c.locale;
        EXPECT_EQ(map.value(KeySEna).toString(), c.name) << c.locale;
        EXPECT_EQ(map.value(KeySEca).toString(), c.category) << c.locale;
        EXPECT_EQ(map.value(KeySEde).toString(), c.description) << c.locale;
    }
}

TEST_F(SettingReader, ParseConvertsByRegisteredTypeAndRefusesMalformedDocuments)
{
    const struct
    {
        const char* label;
        QString document;
        bool ok;
        bool emptied;
        std::optional<QVariant> roughness;  // expected CGgo; nullopt: unchanged from 50
        std::optional<QVariant> blurRadius; // expected CFbr; nullopt: unchanged from 5.0
    } cases[] = {
        {"int truncated toward zero", CurrentDocument(English + Param(KeyRoughness, "34.9")), true, false, 34, {}},
        {"negative int truncated", CurrentDocument(English + Param(KeyRoughness, "-2.7")), true, false, -2, {}},
        {"int that is no number", CurrentDocument(English + Param(KeyRoughness, "much")), true, false, {}, {}},
        {"int out of range", CurrentDocument(English + Param(KeyRoughness, "1e300")), true, false, {}, {}},
        {"int nan", CurrentDocument(English + Param(KeyRoughness, "nan")), true, false, {}, {}},
        {"int just beyond range", CurrentDocument(English + Param(KeyRoughness, "2147483648")), true, false, {}, {}},
        {"int at the range end",
         CurrentDocument(English + Param(KeyRoughness, "-2147483648.9")),
         true,
         false,
         -2147483647 - 1,
         {}},
        {"double", CurrentDocument(English + Param(KeyBlurRadius, "8.51")), true, false, {}, 8.51},
        {"double infinite", CurrentDocument(English + Param(KeyBlurRadius, "inf")), true, false, {}, {}},
        {"double nan", CurrentDocument(English + Param(KeyBlurRadius, "nan")), true, false, {}, {}},
        {"empty param",
         CurrentDocument(English + QString("<param keyid=\"%1\"/>").arg(KeyRoughness)),
         true,
         false,
         {},
         {}},
        {"unregistered key", CurrentDocument(English + Param(0x5A5A5A5A, "3")), true, false, {}, {}},
        {"version 1.0", Document(R"(qmxml_version="1.0")", English + Param(KeyRoughness, "7")), true, false, 7, {}},
        {"other product and filter",
         Document(R"(set="Other" filter="X" qmxml_version="1")", English + Param(KeyRoughness, "7")),
         true,
         false,
         7,
         {}},
        {"no language", CurrentDocument(Param(KeyRoughness, "7")), false, false, 7, {}},
        {"version missing",
         Document(R"(set="Velarix 3" filter="ColorFilm")", English + Param(KeyRoughness, "7")),
         false,
         false,
         {},
         {}},
        {"version 2", Document(R"(qmxml_version="2")", English), false, false, {}, {}},
        {"old root attributes",
         Document(R"(name="Dusk" category="Travel")", Param(KeyRoughness, "7")),
         false,
         false,
         {},
         {}},
        {"letters in keyid", CurrentDocument(English + "<param keyid=\"CGgo\">7</param>"), false, true, {}, {}},
        {"negative keyid", CurrentDocument(English + "<param keyid=\"-5\">7</param>"), false, true, {}, {}},
        {"truncated", CurrentDocument(English + Param(KeyRoughness, "7")).left(140), false, true, {}, {}},
        {"not xml", "Dusk", false, true, {}, {}},
        {"empty", "", false, true, {}, {}},
    };
    for (const auto& c : cases) {
        ParameterMap map;
        // The map starts with known values, so each case shows which keys changed. The vignette
        // key appears in no document and must always keep its 3.
        map.insert(KeyRoughness, 50);
        map.insert(KeyBlurRadius, 5.0);
        map.insert(KeyVignetteSize, 3);

        EXPECT_EQ(ParseSettingString(c.document, &map), c.ok) << c.label;
        // Emptied cases lose every key, so the value checks below do not apply to them.
        if (c.emptied) {
            EXPECT_TRUE(map.isEmpty()) << c.label;
            continue;
        }
        EXPECT_EQ(map.value(KeyRoughness), c.roughness.value_or(50)) << c.label;
        EXPECT_EQ(map.value(KeyBlurRadius), c.blurRadius.value_or(5.0)) << c.label;
        EXPECT_EQ(map.value(KeyVignetteSize), 3) << c.label;
        EXPECT_FALSE(map.contains(0x5A5A5A5A)) << c.label;
    }
}

TEST_F(SettingReader, BoolIsTrueOnlyForTheExactWordTrue)
{
    for (const char* text : {"true", "True", "1", "TRUE", "yes"}) {
        ParameterMap map;
        ASSERT_TRUE(ParseSettingString(CurrentDocument(English + Param(KeyBrightness, text)), &map));
        // Only the lowercase word "true" reads as true; every other text is stored as false, not
        // skipped.
        EXPECT_EQ(map.value(KeyBrightness), QVariant(QByteArray(text) == "true")) << text;
    }
}

TEST_F(SettingReader, MissingFileLeavesTheMapUntouched)
{
    ParameterMap map;
    map.insert(KeyRoughness, 50);
    const ParameterMap before = map;

    EXPECT_FALSE(LoadSettingFile(TestDataPath("NoSuchFile.f1s"), &map));
    // A missing file fails without touching the map, unlike a malformed document, which empties
    // it.
    EXPECT_EQ(map, before);
}

TEST_F(SettingReader, HeaderChecksVersionProductAndFilter)
{
    const QString current = R"(set="Velarix 3" filter="ColorFilm" qmxml_version="1")";
    const struct
    {
        const char* label;
        std::optional<QString> document; // nullopt: no file
        bool ok;
        const char* name;
        const char* category;
        const char* description;
    } cases[] = {
        {"setting of this filter", Document(current, English + Param(0x12345678, "x")), true, "Dusk", "Travel",
         "Evening light"},
        {"letters in keyid are not read", Document(current, English + "<param keyid=\"x\">1</param>"), true, "Dusk",
         "Travel", "Evening light"},
        {"no setting element", "<languages>" + English + "</languages>", true, "Dusk", "Travel", "Evening light"},
        {"other filter", Document(R"(set="Velarix 3" filter="BlackAndWhite" qmxml_version="1")", English), false, "",
         "", "D"},
        {"other product", Document(R"(set="Velarix 2" filter="ColorFilm" qmxml_version="1")", English), false, "", "",
         "D"},
        {"filter in other case", Document(R"(set="Velarix 3" filter="colorfilm" qmxml_version="1")", English), false,
         "", "", "D"},
        {"version missing", Document(R"(set="Velarix 3" filter="ColorFilm")", English), false, "N", "C", "D"},
        {"version 2", Document(R"(set="Velarix 3" filter="ColorFilm" qmxml_version="2")", English), false, "N", "C",
         "D"},
        {"no language", Document(current, ""), false, "", "", "D"},
        {"truncated", Document(current, English).chopped(12), false, "", "", "D"},
        {"no file", std::nullopt, false, "N", "C", "D"},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString path = folder.filePath("Header.f1s");
        // The file is removed first, so the "no file" case really finds none.
        QFile::remove(path);
        if (c.document) {
            ASSERT_TRUE(WriteAll(path, c.document->toUtf8()));
        }
        // The outputs start as "N", "C" and "D", so each case shows which of them the call
        // overwrote or cleared.
        QString name = "N";
        QString category = "C";
        QString description = "D";

        EXPECT_EQ(ReadSettingFileHeader(path, "ColorFilm", &name, &category, &description), c.ok) << c.label;
        EXPECT_EQ(name, c.name) << c.label;
        EXPECT_EQ(category, c.category) << c.label;
        EXPECT_EQ(description, c.description) << c.label;
    }
}

namespace {

// Writes a current setting with the given number of numbered languages followed by English.
QString WriteManyLanguages(const QTemporaryDir& folder, int languages)
{
    QString body;
    for (int i = 0; i < languages; ++i)
        body += QString(R"(<lang locale="x%1" name="Name %1" category="Category %1" desc="Text %1"/>)")
                    .arg(i, 5, 10, QChar('0'));
    const QString path = folder.filePath(QString("Many%1.f1s").arg(languages));
    EXPECT_TRUE(WriteAll(path, CurrentDocument(body + English).toUtf8()));
    return path;
}

} // namespace

// The work of reading grows with the file, counted in allocations: a reading that copied the
// language texts for every entry would make ten times as many per entry in a file ten times as long.
TEST_F(SettingReader, ManyLanguagesAreReadWithWorkGrowingWithTheFile)
{
    QTemporaryDir folder;
    const QString shorter = WriteManyLanguages(folder, 2000);
    const QString longer = WriteManyLanguages(folder, 20000);
    // The allocation count during one read is divided by the languages plus the English entry,
    // which gives the cost of each entry.
    const auto allocationsPerEntry = [](int languages, const std::function<bool()>& read) {
        const AllocationCounter counter;
        EXPECT_TRUE(read());
        return double(counter.Count()) / (languages + 1);
    };

    ParameterMap map;
    const double loadShorter = allocationsPerEntry(2000, [&] { return LoadSettingFile(shorter, &map); });
    map.clear();
    const double loadLonger = allocationsPerEntry(20000, [&] { return LoadSettingFile(longer, &map); });
    // There are 2001 entries against 20001; the cost of each may grow by at most half, so work
    // must stay close to linear in the file.
    EXPECT_LT(loadLonger, 1.5 * loadShorter);
    // 20000 numbered locales plus en_US.
    EXPECT_EQ(map.value(KeySEls).toMap().size(), 20001);
    EXPECT_EQ(map.value(KeySEld).toMap().value("x19999").toString(), "Text 19999");

    QString name;
    QString category;
    QString description;
    const auto readHeader = [&](const QString& path) {
        // path is captured by value in the returned closure, because the argument it came from is
        // gone when the closure runs; the outputs are captured by reference.
        return [&, path] { return ReadSettingFileHeader(path, "ColorFilm", &name, &category, &description); };
    };
    const double headerShorter = allocationsPerEntry(2000, readHeader(shorter));
    const double headerLonger = allocationsPerEntry(20000, readHeader(longer));
    EXPECT_LT(headerLonger, 1.5 * headerShorter);
    EXPECT_EQ(name, "Dusk");
}
