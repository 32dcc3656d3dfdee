/*
 * Pins FourCharCode to its integer values at compile time, checks that the meta keys carry their
 * codes, and checks what a fresh ParameterMap holds and the order it iterates in.
 */
#include "core/parameters/ParameterMap.h"
#include "core/parameters/FourCharCode.h"
#include "core/parameters/MetaKeys.h"

#include <gtest/gtest.h>

#include <QList>

// The first character lands in the highest byte: "CFbo" gives bytes 0x43, 0x46, 0x62, 0x6F, and
// the decimal form is the same value.
static_assert(FourCharCode("CFbo") == 0x4346626F);
static_assert(FourCharCode("CFbo") == 1128686191);
static_assert(FourCharCode("BWpu") == 0x42577075);
static_assert(FourCharCode("fiF1") == 0x66694631);
static_assert(FourCharCode("fiF3") == 0x66694633);
static_assert(FourCharCode("CGad") == 0x43476164);
static_assert(FourCharCode("CGsu") == 0x43477375);
static_assert(FourCharCode("NLnl") == 0x4E4C6E6C);

TEST(MetaKeys, HaveTheirCodes)
{
    const struct
    {
        int key;
        int code;
    } cases[] = {
        {KeySEna, 0x53456E61}, {KeySEca, 0x53456361}, {KeySEde, 0x53456465}, {KeySEls, 0x53456C73},
        {KeySElc, 0x53456C63}, {KeySEld, 0x53456C64}, {KeySEus, 0x53457573}, {KeySEmo, 0x53456D6F},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key, c.code) << std::hex << c.code;
    }
}

TEST(ParameterMap, FreshMapHoldsOnlyTheThreeEmptyLanguageMaps)
{
    const ParameterMap map;

    // Keys come back in ascending order: KeySElc, KeySEld, KeySEls differ only in their last byte,
    // 0x63 < 0x64 < 0x73. Type id 8 is QVariantMap.
    EXPECT_EQ(map.keys(), (QList<int> {KeySElc, KeySEld, KeySEls}));
    for (const int key : {KeySEls, KeySElc, KeySEld}) {
        const QVariant value = map.value(key);
        EXPECT_EQ(value.typeId(), 8);
        EXPECT_TRUE(value.toMap().isEmpty());
    }
}

TEST(ParameterMap, IteratesInAscendingKeyOrder)
{
    ParameterMap map;
    map.remove(KeySElc);
    map.remove(KeySEld);
    map.insert(FourCharCode("CFbo"), 1.5);
    map.insert(FourCharCode("BWpu"), 2);

    QList<int> visited;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        visited.append(entry.key());
    }
    // 0x42... < 0x43... < 0x53..., so iteration follows key value, not insertion order.
    EXPECT_EQ(visited, (QList<int> {0x42577075, 1128686191, 0x53456C73}));
}
