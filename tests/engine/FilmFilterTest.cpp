/*
 * Checks the film filters that CreateFilter makes for type 1 (colour) and type 0 (black and
 * white): their fixed answers, the parameters they register, their neutral settings and the
 * general-filter runs built over them. The Films table holds each film's expected answers and
 * counts. Most tests loop over it with SCOPED_TRACE, so a failure names the film. The registry
 * checks call CreateFilter first and read ParameterRegistry only afterwards. Runs come from
 * CreateGeneralFilter over a TestHostAdapter and are read back through CurrentGeneralFilter.
 */
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/ParameterRegistry.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/parameters/FilmParameterTable.h"
#include "filter/FilmKind.h"
#include "filter/GeneralFilter.h"
#include "filter/VelarixFilter.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QMetaType>

#include <gtest/gtest.h>

namespace {

// Expected answers for one film. Capability6 is the only capability that differs between the two
// films. neutralEntries is ownParameters plus 10 (80 = 70 + 10, 52 = 42 + 10), which matches the
// ten common keys checked in the registration test.
struct Film
{
    int type;
    const char* className;
    const char* filterId;
    const char* typeName;
    int capability6;
    int ownParameters;
    int neutralEntries;
};

const Film Films[] = {
    {1, "ColorFilm", "Quillmark Velarix 3 Color Film", "Color Film", 0, 70, 80},
    {0, "BlackAndWhite", "Quillmark Velarix 3 Black and White", "Black and White Film", 1, 42, 52},
};

// Any type other than 1 gets the black and white table, so this is meaningful only for the two
// types in Films.
const QList<FilterParameter>& TableOf(int type)
{
    return type == 1 ? ColorFilmParameters() : BlackAndWhiteParameters();
}

TEST(FilmFilter, FactoryMakesEachFilmWithItsAnswers)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.className);
        std::shared_ptr<Filter> filter = CreateFilter(film.type);
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->GetFilterType(), film.type);
        EXPECT_EQ(filter->GetClassName(), film.className);
        EXPECT_STREQ(filter->GetFilterId(), film.filterId);
        // The ten answers are gathered in order so that one std::equal compares them all. A
        // failure reports only that some capability differs, not which one.
        const int capabilities[] = {filter->Capability1(), filter->Capability2(), filter->Capability3(),
                                    filter->Capability4(), filter->Capability5(), filter->Capability6(),
                                    filter->Capability7(), filter->Capability8(), filter->Capability9(),
                                    filter->Capability10()};
        const int expected[] = {0, 0, 0, 0, 1, film.capability6, 1, 0, 0, 1};
        EXPECT_TRUE(std::equal(std::begin(capabilities), std::end(capabilities), std::begin(expected)));
        EXPECT_EQ(filter->GetPreviewStartZoom(), 3);
        EXPECT_EQ(filter->SupportsNewLayer(), 3);
        EXPECT_TRUE(filter->SupportsIntensity());
        EXPECT_EQ(filter->CapabilityPair(), std::make_pair(0, 0));
    }
    // Neither FilmKinds().size() nor -1 is a known type, and for both the factory returns an empty
    // pointer.
    EXPECT_FALSE(CreateFilter(FilmKinds().size()));
    EXPECT_FALSE(CreateFilter(-1));
}

TEST(FilmFilter, FactoryMakesEveryFilmOfTheTable)
{
    // Covers every kind FilmKinds lists, not just the two in Films, but checks only that the class
    // name and type number round-trip.
    for (const FilmKind& film : FilmKinds()) {
        std::shared_ptr<Filter> filter = CreateFilter(film.TypeNumber());
        ASSERT_TRUE(filter) << film.className;
        EXPECT_EQ(filter->GetClassName(), film.className);
        EXPECT_EQ(filter->GetFilterType(), film.TypeNumber());
    }
}

TEST(FilmFilter, FactoryRegistersTheTableAndCommonKeys)
{
    for (const Film& film : Films) {
        // The returned filter is discarded; the call is made for its registration, which the
        // registry checks below read.
        CreateFilter(film.type);
        const QList<FilterParameter>& table = TableOf(film.type);
        ASSERT_EQ(table.size(), film.ownParameters);
        for (const FilterParameter& row : table) {
            EXPECT_EQ(ParameterRegistry::GetType(row.key), row.type);
            EXPECT_EQ(ParameterRegistry::GetName(row.key), row.displayName);
        }
        // These ten keys must have a non-zero registered type whichever film was created.
        for (int key : {KeyNLnl, KeyIntn, KeySEna, KeySEca, KeySEde, KeySEls, KeySElc, KeySEld, KeySEus, KeySEmo})
            EXPECT_NE(ParameterRegistry::GetType(key), 0);
    }
    EXPECT_EQ(ParameterRegistry::GetType(KeyCGcs), QMetaType::Int);
    EXPECT_EQ(ParameterRegistry::GetType(KeyCErg), QMetaType::QString);
    EXPECT_EQ(ParameterRegistry::GetName(KeyCFwa), "Cooling/Warming");
    EXPECT_EQ(ParameterRegistry::GetName(KeyBW1s), "Ink 1 Strength");
    // KeySEus has a registered type, checked above, yet an empty display name.
    EXPECT_EQ(ParameterRegistry::GetName(KeySEus), QString());
}

TEST(FilmFilter, NeutralMapHoldsExactlyTheFilmsKeys)
{
    for (const Film& film : Films) {
        SCOPED_TRACE(film.className);
        std::shared_ptr<Filter> filter = CreateFilter(film.type);
        ParameterMap map;
        // Sentinel key: after filling it must be gone, so FillNeutralSettings replaces the map's
        // contents rather than adding to them.
        map.insert(FourCharCode("ZZun"), 1);
        filter->FillNeutralSettings(&map);
        EXPECT_EQ(map.size(), film.neutralEntries);
        EXPECT_FALSE(map.contains(FourCharCode("ZZun")));
        EXPECT_EQ(GetBoolParameter(map, KeyNLnl), false);
        EXPECT_EQ(GetIntParameter(map, KeyIntn), 100);
        EXPECT_EQ(map.value(KeySEls), QVariant(QVariantMap()));
        EXPECT_EQ(GetIntParameter(map, KeyVXvs), -5);
        EXPECT_EQ(GetDoubleParameter(map, KeyCGsa), 1.5);
        // This number is FourCharCode("fiF1"), as the parameter-table test asserts.
        EXPECT_EQ(GetIntParameter(map, KeyCGff), 1718175281);
        EXPECT_EQ(GetStringParameter(map, KeyCEbl), "BlueCurve: 2 0 0 0 0 0 0 1 1");
    }
}

// Checks values that tell the films apart. The CG colour keys belong only to the colour table, so
// the black and white map lacks them.
TEST(FilmFilter, NeutralValuesTheFilmsAreKnownBy)
{
    ParameterMap colour;
    CreateFilter(1)->FillNeutralSettings(&colour);
    EXPECT_TRUE(GetBoolParameter(colour, KeyCFpb));
    EXPECT_EQ(GetStringParameter(colour, KeyCFwc), "RGB: 255 228 191 ");

    ParameterMap mono;
    CreateFilter(0)->FillNeutralSettings(&mono);
    EXPECT_EQ(GetStringParameter(mono, KeyBWcm), "33.33 33.33 33.33 1");
    EXPECT_EQ(GetStringParameter(mono, KeyBW2c), "RGB: 0 0 60 ");
    EXPECT_EQ(GetIntParameter(mono, KeyBW1p), 50);
    EXPECT_FALSE(mono.contains(KeyCGgc));
    EXPECT_FALSE(mono.contains(KeyCGcs));
}

TEST(FilmFilter, PreviousVersionFolderOfBlackAndWhite)
{
    // The static cast relies on the factory returning a VelarixFilter for type 0. The path must
    // use forward slashes only.
    const QString folder = std::static_pointer_cast<VelarixFilter>(CreateFilter(0))->GetPreviousVersionSettingsFolder();
    EXPECT_TRUE(folder.endsWith("/Quillmark/Velarix 2/BlackAndWhite/"));
    EXPECT_FALSE(folder.contains('\\'));
}

TEST(FilmFilter, RunsAreMadeForBothFilmsOnly)
{
    TestHostAdapter host(4, 4, 2, 3);
    for (const Film& film : Films) {
        // DeleteGeneralFilter is the deleter, so each run is released at the end of its loop
        // iteration.
        std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&host, film.type, CreateFilter), DeleteGeneralFilter);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->GetFilterTypeName(), film.typeName);
        EXPECT_EQ(run->Capability6(), film.capability6);
        EXPECT_EQ(run->Capability3(), 0);
        ParameterMap parameters;
        run->GetParameters(&parameters);
        ParameterMap neutral;
        // CurrentGeneralFilter is the run just made. A fresh run's parameters must equal a newly
        // filled neutral map.
        CurrentGeneralFilter->GetFilter()->FillNeutralSettings(&neutral);
        EXPECT_EQ(parameters, neutral);
    }
    // Both runs have been deleted by now, and a failed creation for an unknown type returns null
    // and leaves CurrentGeneralFilter null.
    EXPECT_EQ(CreateGeneralFilter(&host, FilmKinds().size(), CreateFilter), nullptr);
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
}

} // namespace
