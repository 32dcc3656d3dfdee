/*
 * Checks the Filter base class through TestFilter: how the base and product forms of the neutral
 * settings fill a map, which names and types parameter registration leaves in the registry, the
 * source rectangle, and the previous-version settings folder.
 */
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterRegistry.h"
#include "filter/ProductIdentity.h"
#include "tests/filter/TestFilter.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

constexpr int KeyUnrelated = FourCharCode("ZZun");

TEST(Filter, BaseNeutralFormSetsMetaKeysAndKeepsOtherEntries)
{
    TestFilter filter;
    ParameterMap map;
    map.insert(KeyUnrelated, 5);
    map.insert(KeySEmo, true);
    map.insert(KeySEls, QVariantMap {{"en_US", "Old"}});
    // The qualified call reaches the base form, which writes the 8 meta keys over what the map
    // holds: the unrelated entry survives, the stale KeySEls becomes an empty map, and 1 + 8 gives
    // 9 entries.
    filter.Filter::FillNeutralSettings(&map);

    EXPECT_EQ(map.size(), 9);
    EXPECT_EQ(map.value(KeyUnrelated), QVariant(5));
    for (int key : {KeySEmo, KeySEus})
        EXPECT_EQ(map.value(key), QVariant(false));
    for (int key : {KeySEca, KeySEna, KeySEde})
        EXPECT_EQ(map.value(key), QVariant(QString()));
    for (int key : {KeySEls, KeySElc, KeySEld})
        EXPECT_EQ(map.value(key), QVariant(QVariantMap()));
}

TEST(Filter, ProductNeutralFormHoldsExactlyMetaCommonAndTableKeys)
{
    TestFilter filter;
    ParameterMap map;
    map.insert(KeyUnrelated, 5);
    // The unqualified call reaches the product form, which starts from an empty map, so the
    // unrelated entry is dropped and the 12 entries are the 8 meta keys plus 4 others.
    filter.FillNeutralSettings(&map);

    EXPECT_EQ(map.size(), 12);
    EXPECT_FALSE(map.contains(KeyUnrelated));
    EXPECT_EQ(map.value(KeyNLnl), QVariant(false));
    EXPECT_EQ(map.value(KeyIntn), QVariant(100));
    EXPECT_EQ(map.value(KeyTestAlpha), QVariant(7));
    EXPECT_EQ(map.value(KeySEus), QVariant(false));
}

TEST(Filter, RegistersTableThenCommonParameters)
{
    TestFilter filter;
    // A stale registration with the wrong type and name shows that RegisterParameters overwrites
    // an earlier entry.
    ParameterRegistry::Register(KeyNLnl, QMetaType::Int, "stale");
    filter.RegisterParameters();

    EXPECT_EQ(ParameterRegistry::GetType(KeyTestAlpha), QMetaType::Int);
    EXPECT_EQ(ParameterRegistry::GetName(KeyTestAlpha), "Alpha");
    EXPECT_EQ(ParameterRegistry::GetType(KeyNLnl), QMetaType::Bool);
    EXPECT_EQ(ParameterRegistry::GetName(KeyNLnl), "Create New Layer");
    EXPECT_EQ(ParameterRegistry::GetType(KeyIntn), QMetaType::Int);
    EXPECT_EQ(ParameterRegistry::GetName(KeyIntn), "Output Intensity");
    struct Meta
    {
        int key;
        int type;
    };
    for (Meta meta :
         {Meta {KeySEna, QMetaType::QString}, Meta {KeySEca, QMetaType::QString}, Meta {KeySEde, QMetaType::QString},
          Meta {KeySEus, QMetaType::Bool}, Meta {KeySEmo, QMetaType::Bool}, Meta {KeySEls, QMetaType::QVariantMap},
          Meta {KeySElc, QMetaType::QVariantMap}, Meta {KeySEld, QMetaType::QVariantMap}}) {
        EXPECT_EQ(ParameterRegistry::GetType(meta.key), meta.type);
        // Meta keys get a type but an empty name.
        EXPECT_EQ(ParameterRegistry::GetName(meta.key), QString());
    }
}

TEST(Filter, SourceRectIsTheFilterArea)
{
    TestFilter filter;
    PixelRect source;
    // The source rectangle equals the filter area even with an empty parameter map.
    filter.GetSourceRect(PixelRect(10, 20, 110, 220), ParameterMap(), &source);
    EXPECT_EQ(source, PixelRect(10, 20, 110, 220));
}

TEST(Filter, PreviousVersionFolderIsInTheUserDataFolder)
{
    TestFilter filter;
    const QString folder = filter.GetPreviousVersionSettingsFolder();
    EXPECT_EQ(folder, GetUserDataFolder() + "/Quillmark/Velarix 2/TestFilter/");
    EXPECT_FALSE(folder.contains('\\'));
}

} // namespace
