// The removal of the marks of an elevated start, which the test main, the benchmarks' main and the
// screenshot script's runner do before they set the project's seams: whichever mark was there, root
// afterwards runs as in a root login.
#include "system/ElevationMarks.h"

#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using velarix::test::ScopedVariable;

TEST(ElevationMarks, AreGoneOnceClearedAndRootIsNamedAsInARootLogin)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the marks and their removal are those of a process run as root";
    // Each start leaves one mark: sudo, pkexec and doas their variable, su without "-" the user's name.
    const struct
    {
        const char* variable;
        const char* value;
    } marks[] = {
        {"SUDO_UID", "1000"}, {"PKEXEC_UID", "1000"}, {"DOAS_USER", "nobody"},
        {"USER", "nobody"},   {"LOGNAME", "nobody"},
    };
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.variable);
        // Every variable of the marks is restored when the row ends.
        const ScopedVariable sudo("SUDO_UID", QString());
        const ScopedVariable pkexec("PKEXEC_UID", QString());
        const ScopedVariable doas("DOAS_USER", QString());
        const ScopedVariable user("USER", QString());
        const ScopedVariable logName("LOGNAME", QString());
        qputenv(mark.variable, mark.value);
        EXPECT_TRUE(IsElevationMarkVariable(mark.variable));
        ASSERT_TRUE(IsStartedThroughElevation());

        ClearElevationMarks();

        EXPECT_FALSE(IsStartedThroughElevation());
        for (const char* variable : {"SUDO_UID", "PKEXEC_UID", "DOAS_USER"})
            EXPECT_FALSE(qEnvironmentVariableIsSet(variable)) << variable;
        EXPECT_EQ(qgetenv("USER"), "root");
        EXPECT_EQ(qgetenv("LOGNAME"), "root");
    }
}

} // namespace
