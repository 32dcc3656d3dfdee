#include "core/parameters/PreferenceKeys.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

class FavorSpeedFactorTest : public testing::Test
{
protected:
    void TearDown() override { QSettings().remove(QStringLiteral("Favor Speed Factor")); }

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
    EXPECT_EQ(ReadFavorSpeedFactor(), 150);
    Store(-20);
    EXPECT_EQ(ReadFavorSpeedFactor(), -20);
}

TEST_F(FavorSpeedFactorTest, UnreadableValueMeansFifty)
{
    Store(QStringLiteral("fast"));
    EXPECT_EQ(ReadFavorSpeedFactor(), 50);
}

} // namespace
