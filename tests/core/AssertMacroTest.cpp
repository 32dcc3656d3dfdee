// The assertion macro reports only in debug builds; force its debug form here.
#undef NDEBUG
#include "core/support/AssertionReport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Turns reports on and installs a prompt that records each message and answers AssertionYes, so a
// failing assertion never waits for a person; TearDown removes it again.
class AssertMacroTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertionsShown(true);
        SetAssertionPrompt([this](const QString& message, bool) {
            messages.append(message);
            return int(AssertionYes);
        });
    }

    void TearDown() override { SetAssertionPrompt(nullptr); }

    QStringList messages;
};

int assertLine = 0;

int Checked(int value)
{
    // Holds the line number of the QM_ASSERT just below, so it must stay directly above it.
    assertLine = __LINE__ + 1;
    QM_ASSERT(value > 0);
    return value;
}

TEST_F(AssertMacroTest, ReportsOnlyAFailedConditionWithItsPlace)
{
    Checked(1);
    EXPECT_TRUE(messages.isEmpty());
    // Captures stderr so the report's debug line does not clutter the test output.
    testing::internal::CaptureStderr();
    Checked(-1);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(messages.size(), 1);
    const QString expectedStart =
        QStringLiteral("Assertion failed on line %1 in file %2 (function ").arg(assertLine).arg(__FILE__);
    EXPECT_TRUE(messages[0].startsWith(expectedStart)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Checked"))) << messages[0].toStdString();
}

} // namespace
