// The removal of the marks of an elevated start, which the test main, the benchmarks' main and the
// screenshot script's runner do before they set the project's seams: whichever mark was there, root
// afterwards runs as in a root login.
#include "system/ElevationMarks.h"

#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QProcess>
#include <QProcessEnvironment>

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

// su without "-" leaves the name it was started as in USER and LOGNAME. A name that the password
// database gives user id 0 is root's own login, whatever it is called (a second name such as toor),
// and keeps root's own environment, the project's seams included; any other name marks an elevated
// start, after which no seam is taken.
TEST(ElevationMarks, ANameOfUserIdZeroIsNoMark)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the marks are those of a process run as root";
    const QString seam = qEnvironmentVariable("QUILLMARK_OPT_DIR");
    const struct
    {
        const char* variable;
        const char* value;
        bool marked;
    } cases[] = {
        {"USER", "toor", false},  {"LOGNAME", "toor", false},  {"USER", "root", false},
        {"USER", "nobody", true}, {"LOGNAME", "nobody", true}, {"USER", "nosuchuser", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        velarix::test::AnswerRootsHomeInPrograms(environment, "toor:x:0:0:root's second name:/root:/bin/sh\n");
        for (const char* mark : {"SUDO_UID", "PKEXEC_UID", "DOAS_USER"})
            environment.remove(mark);
        environment.insert("USER", "root");
        environment.insert("LOGNAME", "root");
        environment.insert(c.variable, c.value);
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(VELARIX_SYSTEM_PROBE, {"variable", "QUILLMARK_OPT_DIR"});
        ASSERT_TRUE(probe.waitForFinished(velarix::test::WaitLimitMilliseconds));
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(QString::fromLocal8Bit(probe.readAllStandardOutput()).toStdString(),
                  ((c.marked ? QString("unset") : seam) + '\n').toStdString());
    }
}

} // namespace
