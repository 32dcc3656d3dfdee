/*
 * Checks ReadFavorSpeedFactor and the Preferences accessors against the default QSettings store:
 * what each returns when nothing is stored, which key each setter writes and in what text form,
 * and that written values read back. The fixtures clean the store after each test so later tests
 * find their keys absent.
 */
#include "core/parameters/PreferenceKeys.h"
#include "core/parameters/Preferences.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace {

class FavorSpeedFactorTest : public testing::Test
{
protected:
    // Removes only this key, so the next test again reads the default.
    void TearDown() override { QSettings().remove(QStringLiteral("Favor Speed Factor")); }

    // Writes through a separate QSettings, so each read must go back to the store to see the
    // change.
    static void Store(const QVariant& value)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("Favor Speed Factor"), value);
    }
};

TEST_F(FavorSpeedFactorTest, AbsentMeansFifty)
{
    EXPECT_EQ(ReadFavorSpeedFactor(), 50);
}

TEST_F(FavorSpeedFactorTest, ReadsTheStoredValueAtEveryCall)
{
    Store(0);
    EXPECT_EQ(ReadFavorSpeedFactor(), 0);
    Store(57);
    EXPECT_EQ(ReadFavorSpeedFactor(), 57);
    // Out-of-range values are the callers' to clamp.
    Store(150);
    // No clamping happens on read: 150 and -20 come back unchanged.
    EXPECT_EQ(ReadFavorSpeedFactor(), 150);
    Store(-20);
    EXPECT_EQ(ReadFavorSpeedFactor(), -20);
}

TEST_F(FavorSpeedFactorTest, UnreadableValueMeansFifty)
{
    // Text that is not a number falls back to 50, as an absent key does.
    Store(QStringLiteral("fast"));
    EXPECT_EQ(ReadFavorSpeedFactor(), 50);
}

// Each test starts and ends with an empty store.
class PreferencesTest : public testing::Test
{
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
};

// A value read back, beside the one expected.
struct ReadCase
{
    const char* name;
    QVariant read;
    QVariant expected;
};

TEST_F(PreferencesTest, EmptyStoreGivesTheDefaults)
{
    // Colours compare by their text form, with a blank after each component.
    const Preferences preferences;
    const ReadCase cases[] = {
        {"Favor Speed Factor", preferences.FavorSpeedFactor(), 50},
        {"Disable Output On New Layer", preferences.DisableOutputOnNewLayer(), false},
        {"Force sRGB Default Color Space", preferences.ForceSrgbDefaultColorSpace(), false},
        {"Message Check Frequency", preferences.MessageCheckFrequency(), 1},
        {"Prompt Before Connecting", preferences.PromptBeforeConnecting(), false},
        {"Use Progressive Preview, ColorFilm", preferences.UseProgressivePreview("ColorFilm"), true},
        {"Use Progressive Preview, BlackAndWhite", preferences.UseProgressivePreview("BlackAndWhite"), true},
        {"User Settings Imported", preferences.UserSettingsImported("ColorFilm"), false},
        {"Custom Matte Color", preferences.CustomMatteColor().ToText(), "RGB: 0 255 255 "},
        {"Preview Checkerboard Color 1", preferences.PreviewCheckerboardColor1().ToText(), "RGB: 204 204 204 "},
        {"Preview Checkerboard Color 2", preferences.PreviewCheckerboardColor2().ToText(), "RGB: 255 255 255 "},
        {"Preview Matte", preferences.PreviewMatte(), 0},
        {"Preview Checkerboard Size", preferences.PreviewCheckerboardSize(), 8},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(c.read, c.expected) << c.name;
    // Reading defaults must not store them.
    EXPECT_TRUE(QSettings().allKeys().isEmpty()) << "reading wrote to the store";
}

TEST_F(PreferencesTest, WrittenValuesLandUnderTheirKeysAndReadBack)
{
    {
        QMColor hsb;
        hsb.FromText("HSB: 10 20 30 ");
        // Scoped so the writing Preferences is destroyed before a fresh QSettings reads the store.
        Preferences preferences;
        preferences.SetFavorSpeedFactor(73);
        preferences.SetDisableOutputOnNewLayer(true);
        preferences.SetMessageCheckFrequency(4);
        preferences.SetPromptBeforeConnecting(true);
        preferences.SetUseProgressivePreview("ColorFilm", false);
        preferences.SetUserSettingsImported("ColorFilm", true);
        preferences.SetCustomMatteColor(hsb);
        preferences.SetPreviewCheckerboardColor1(QMColor(1, 2, 3));
        preferences.SetPreviewCheckerboardColor2(QMColor(4, 5, 6));
        preferences.SetPreviewMatte(3);
        preferences.SetPreviewCheckerboardSize(30);
    }

    const QSettings settings;
    std::map<QString, QString> stored;
    // Values are compared as strings, so bools appear as "true" and numbers as digits.
    for (const QString& key : settings.allKeys())
        stored[key] = settings.value(key).toString();
    // Two keys sit at the top level, two under a second group, and the dialog keys under
    // FilterDialog, with the per-filter ones one level deeper under the filter name. The colour
    // keeps its HSB model in its text, and the sRGB key, never set, is absent.
    const std::map<QString, QString> expected = {
        {"Favor Speed Factor", "73"},
        {"Disable Output On New Layer", "true"},
        {"Newsloft/Message Check Frequency", "4"},
        {"Newsloft/Prompt Before Connecting", "true"},
        {"FilterDialog/ColorFilm/Use Progressive Preview", "false"},
        {"FilterDialog/ColorFilm/User Settings Imported", "true"},
        {"FilterDialog/Custom Matte Color", "HSB: 10 20 30 "},
        {"FilterDialog/Preview Checkerboard Color 1", "RGB: 1 2 3 "},
        {"FilterDialog/Preview Checkerboard Color 2", "RGB: 4 5 6 "},
        {"FilterDialog/Preview Matte", "3"},
        {"FilterDialog/Preview Checkerboard Size", "30"},
    };
    EXPECT_EQ(stored, expected);

    // BlackAndWhite was never written, so it still reads the defaults.
    const Preferences preferences;
    const ReadCase cases[] = {
        {"Favor Speed Factor", preferences.FavorSpeedFactor(), 73},
        {"Disable Output On New Layer", preferences.DisableOutputOnNewLayer(), true},
        {"Message Check Frequency", preferences.MessageCheckFrequency(), 4},
        {"Prompt Before Connecting", preferences.PromptBeforeConnecting(), true},
        {"Use Progressive Preview, ColorFilm", preferences.UseProgressivePreview("ColorFilm"), false},
        {"User Settings Imported, ColorFilm", preferences.UserSettingsImported("ColorFilm"), true},
        {"Custom Matte Color", preferences.CustomMatteColor().ToText(), "HSB: 10 20 30 "},
        {"Preview Checkerboard Color 1", preferences.PreviewCheckerboardColor1().ToText(), "RGB: 1 2 3 "},
        {"Preview Checkerboard Color 2", preferences.PreviewCheckerboardColor2().ToText(), "RGB: 4 5 6 "},
        {"Preview Matte", preferences.PreviewMatte(), 3},
        {"Preview Checkerboard Size", preferences.PreviewCheckerboardSize(), 30},
        // Each filter keeps its own values.
        {"Use Progressive Preview, BlackAndWhite", preferences.UseProgressivePreview("BlackAndWhite"), true},
        {"User Settings Imported, BlackAndWhite", preferences.UserSettingsImported("BlackAndWhite"), false},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(c.read, c.expected) << c.name;
}

} // namespace
