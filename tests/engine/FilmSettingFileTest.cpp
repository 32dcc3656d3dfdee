/*
 * Tests how film settings are written, loaded and read. A run's neutral map written to a file must
 * match the stored test file byte for byte, and stored neutral files load back without a name.
 * Named settings are found in the user or shared folder, and previous-version XML settings are
 * read over neutral values and upgraded. NeutralMap supplies the reference map that each expected
 * result starts from. Tests that compare localized names set the default locale to en_US for their
 * scope, and the named-setting test creates folders under the common data folder and removes them
 * at its end.
 */
#include "core/parameters/MetaKeys.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingReader.h"
#include "filter/SettingWriter.h"
#include "tests/filter/SettingFixtures.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using RunHandle = std::shared_ptr<IGeneralFilter>;

// A film type and the name of its stored neutral settings file in the test data.
struct Film
{
    int type;
    const char* storedNeutralFile;
};

const Film Films[] = {{1, "NeutralColorFilm.f1s"}, {0, "NeutralBlackAndWhite.f1s"}};

// Codes the previous-version reading is expected to turn an old value of "1" into: the film format
// for both films, and the colour system for colour film only.
constexpr int FilmFormat120 = FourCharCode("fiF2");
constexpr int Subtractive = FourCharCode("CGsu");

// Uses a fresh filter on each call, so no state carries over between tests.
ParameterMap NeutralMap(int filmType)
{
    ParameterMap map;
    CreateFilter(filmType)->FillNeutralSettings(&map);
    return map;
}

TEST(FilmSettingFile, NeutralMapOfARunWritesTheStoredFile)
{
    TestHostAdapter host(4, 4, 1, 3);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Film& film : Films) {
        SCOPED_TRACE(film.storedNeutralFile);
        RunHandle run(CreateGeneralFilter(&host, film.type, CreateFilter), DeleteGeneralFilter);
        ASSERT_TRUE(run);
        ParameterMap neutral;
        // A new run's parameters are its neutral map, which is what gets written.
        run->GetParameters(&neutral);
        const QString path = folder.filePath(QString::fromLatin1(film.storedNeutralFile));

        ASSERT_TRUE(WriteSettingFile(path, neutral));

        const QByteArray stored = ReadAll(TestDataPath(film.storedNeutralFile));
        // Fails plainly if the stored file was not found, instead of only showing a byte mismatch.
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(ReadAll(path), stored);
    }
}

TEST(FilmSettingFile, NeutralFileHasNoNameButLoadsItsParameters)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.storedNeutralFile);
        ParameterMap expected = NeutralMap(film.type);
        expected.remove(KeySEde); // the file holds no description and the reading adds none
        ParameterMap loaded;

        // LoadSettingFile returns false for this nameless file, yet the parameters are still
        // loaded into the map, as the next check shows.
        EXPECT_FALSE(LoadSettingFile(TestDataPath(film.storedNeutralFile), &loaded));

        EXPECT_EQ(loaded, expected);
    }
}

// Each settings folder holds Travel__Dusk.f1s with its own roughness; the run's parameters
// differ from the file in a second key that the file sets back to neutral.
TEST(FilmSettingFile, NamedSettingIsReadFromTheUserOrFactoryFolder)
{
    // Localized names are stored and expected under "en_US", so the default locale must match.
    const ScopedDefaultLocale english("en_US");
    TestHostAdapter host(4, 4, 1, 3);
    RunHandle run(CreateGeneralFilter(&host, 1, CreateFilter), DeleteGeneralFilter);
    ASSERT_TRUE(run);
    // The factory folder is created too, so the lookup finds its ColorFilm folder.
    const QString factoryFolder = ProductFolder(GetCommonDataFolder());
    ASSERT_TRUE(QDir().mkpath(factoryFolder + "/ColorFilm"));
    // The two folders hold different roughness values (11 for the user folder, 22 for the shared
    // one), so the loaded value shows which folder was read.
    const struct
    {
        bool user;
        int roughness;
    } cases[] = {{true, 11}, {false, 22}};
    for (const auto& c : cases) {
        const QString folder = (c.user ? run->GetUserSettingsFolder() : run->GetSharedSettingsFolder()) + "/ColorFilm";
        ASSERT_TRUE(QDir().mkpath(folder));
        ParameterMap setting = NeutralMap(1);
        setting.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}});
        setting.insert(KeySElc, QVariantMap {{"en_US", "Travel"}});
        setting.insert(KeyCGgo, c.roughness);
        // The file stores the opposite flag. The expected map still has the requested value, so
        // KeySEus after loading comes from the request, not from the file.
        setting.insert(KeySEus, !c.user);
        ASSERT_TRUE(WriteSettingFile(folder + "/Travel__Dusk.f1s", setting));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // The run's map is changed before each case, so the second case cannot pass just because
        // the first load already set the value back to neutral.
        CurrentGeneralFilter->GetParameterMap().insert(KeyVXva, 40);
        ParameterMap named;
        named.clear(); // exactly four entries name a stored setting
        named.insert(KeySEca, QStringLiteral("Travel"));
        named.insert(KeySEna, QStringLiteral("Dusk"));
        // Chooses whether the user or the shared folder is searched.
        named.insert(KeySEus, c.user);
        named.insert(KeySEde, QString());

        // A return of 0 is what a successful named load gives here.
        ASSERT_EQ(run->SetParameters(named), 0);

        // Expected result: neutral values, plus the file's localized name and category, an en_US
        // description built from the empty request, the requested name, category and folder flag,
        // and the roughness of the chosen folder.
        ParameterMap expected = NeutralMap(1);
        expected.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}});
        expected.insert(KeySElc, QVariantMap {{"en_US", "Travel"}});
        expected.insert(KeySEld, QVariantMap {{"en_US", ""}});
        expected.insert(KeySEna, QStringLiteral("Dusk"));
        expected.insert(KeySEca, QStringLiteral("Travel"));
        expected.insert(KeyCGgo, c.roughness);
        expected.insert(KeySEus, c.user);
        EXPECT_EQ(CurrentGeneralFilter->GetParameterMap(), expected);
    }
    // Removes the product folder created under the common data folder so that later runs start
    // empty.
    QDir(GetCommonDataFolder() + "/Quillmark").removeRecursively();
}

TEST(FilmSettingFile, PreviousVersionSettingIsReadOverNeutralValuesAndUpgraded)
{
    const ScopedDefaultLocale english("en_US");
    const QString document =
        OldSetting(Param(KeyCGff, "1") + Param(KeyCGcs, "1") + Param(KeyCGgo, "34.9") + Param(KeyCGau, "0"));
    for (const Film& film : Films) {
        SCOPED_TRACE(film.storedNeutralFile);
        std::shared_ptr<Filter> filter = CreateFilter(film.type);
        ParameterMap read;
        // The sentinel must vanish, showing that ReadSetting replaces the map's contents.
        read.insert(FourCharCode("ZZun"), 1);
        QString errors;

        EXPECT_TRUE(filter->ReadSetting(document, &read, &errors));

        ParameterMap expected = NeutralMap(film.type);
        expected.insert(KeySEls, QVariantMap {{"en_US", "Dusk"}});
        expected.insert(KeySElc, QVariantMap {{"en_US", "Travel"}});
        expected.insert(KeyCGff, FilmFormat120);
        // The old roughness "34.9" is read as the int 34.
        expected.insert(KeyCGgo, 34);
        expected.insert(KeyCGau, false);
        // Only colour film has the colour system key. Black and white reports the unknown key in
        // errors, yet ReadSetting still returns true.
        if (film.type == 1) {
            expected.insert(KeyCGcs, Subtractive);
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors, "keyid 1128751987 does not exist in the new settings\n");
        }
        EXPECT_EQ(read, expected);
    }
}

TEST(FilmSettingFile, PreviousVersionSettingWithoutValuesIsNeutral)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.storedNeutralFile);
        ParameterMap read;
        QString errors;

        // A previous-version setting with no parameters reads as exactly the neutral map, with no
        // errors.
        EXPECT_TRUE(CreateFilter(film.type)->ReadSetting(
            "<setting set=\"Velarix 3\" qmxml_version=\"1\"><parameters/></setting>", &read, &errors));

        EXPECT_EQ(read, NeutralMap(film.type));
        EXPECT_EQ(errors, "");
    }
}

TEST(FilmSettingFile, FailedPreviousVersionReadingIsStillUpgraded)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.storedNeutralFile);
        ParameterMap read;
        QString errors;

        // "word" cannot be converted to int, so ReadSetting returns false, yet the map still holds
        // the upgraded film format and the film's neutral keys.
        EXPECT_FALSE(CreateFilter(film.type)->ReadSetting(OldSetting(Param(KeyCGff, "1") + Param(KeyCGgo, "word")),
                                                          &read, &errors));

        EXPECT_EQ(errors, "could not convert \"word\" to int for key 1128753007\n");
        EXPECT_EQ(read.value(KeyCGff), QVariant(FilmFormat120));
        EXPECT_EQ(read.contains(KeyCGcs), film.type == 1);
    }
}

} // namespace
