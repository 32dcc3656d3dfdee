// The upgrade of the previous version's film format and colour system codes.

#include "engine/parameters/PreviousVersionFilmValues.h"

#include "core/parameters/FourCharCode.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterMap.h"

#include <gtest/gtest.h>

namespace {

constexpr int KeyRoughness = FourCharCode("CGgo");
constexpr int KeyFilmFormat = FourCharCode("CGff");
constexpr int KeyColorSystem = FourCharCode("CGcs");
constexpr int Format135 = FourCharCode("fiF1");
constexpr int Format120 = FourCharCode("fiF2");
constexpr int Format4x5 = FourCharCode("fiF3");
constexpr int Additive = FourCharCode("CGad");
constexpr int Subtractive = FourCharCode("CGsu");

// Each case stores the same value under both keys and checks each key's upgraded value. The small
// numbers 0, 1 and 2 give the three formats in order, and 7 gives Format135. A format code is kept
// under the format key, but any other code there becomes Format135. The system is Subtractive only
// for stored 1 and for the Subtractive code itself. For example, stored Subtractive yields
// Format135 with Subtractive.
TEST(PreviousVersionFilmValues, UpgradesFilmFormatAndColorSystem)
{
    const struct
    {
        int stored;
        int format;
        int system;
    } cases[] = {
        {0, Format135, Additive},         {1, Format120, Subtractive},      {2, Format4x5, Additive},
        {7, Format135, Additive},         {Format120, Format120, Additive}, {Format4x5, Format4x5, Additive},
        {Format135, Format135, Additive}, {Additive, Format135, Additive},  {Subtractive, Format135, Subtractive},
    };
    for (const auto& c : cases) {
        ParameterMap map;
        map.insert(KeyFilmFormat, c.stored);
        map.insert(KeyColorSystem, c.stored);

        UpgradePreviousVersionFilmValues(&map);

        // Streaming c.stored names the failing case in the message, since the loop runs every case
        // within one test.
        EXPECT_EQ(map.value(KeyFilmFormat), c.format) << c.stored;
        EXPECT_EQ(map.value(KeyColorSystem), c.system) << c.stored;
    }
}

TEST(PreviousVersionFilmValues, UpgradeAddsNoKey)
{
    ParameterMap map;
    // The map holds neither the film format key nor the colour system key before the upgrade runs.
    map.insert(KeyRoughness, 1);

    UpgradePreviousVersionFilmValues(&map);

    EXPECT_EQ(map.keys(), (QList<int> {KeyRoughness, KeySElc, KeySEld, KeySEls}));
}

} // namespace
