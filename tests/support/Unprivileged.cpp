/*
 * Runs test checks with the rights of an ordinary user. When the process is not root, place and
 * then checks run here in a temporary folder. As root, the folder is made under the test home and
 * handed to the user nobody, and place runs there as root. A forked child then gives up its
 * groups, group and user before running checks, and the parent judges them by the child's exit
 * status alone.
 */
#include "tests/support/Unprivileged.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velarix::test {

namespace {
// In the child: becomes the user, runs the checks and ends with 0 when all of them passed.
[[noreturn]] void RunAs(const passwd& user, const QString& folder, const std::function<void(const QString&)>& checks)
{
    // 3 means the rights could not be dropped or the temporary folder not made; 1 means a check
    // failed; 2 means the checks threw.
    int status = 3;
    // setgroups and setgid need root, so they come before setuid, after which they would fail;
    // geteuid confirms that the switch took hold.
    if (::setgroups(0, nullptr) == 0 && ::setgid(user.pw_gid) == 0 && ::setuid(user.pw_uid) == 0 &&
        ::geteuid() == user.pw_uid && QDir().mkpath(folder + "/tmp")) {
        ::setenv("TMPDIR", QFile::encodeName(folder + "/tmp").constData(), 1);
        try {
            checks(folder);
            // The failures recorded in this child stay in its own copy of the test state, which
            // the parent never sees, so they leave only through the exit status.
            status = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (...) {
            ADD_FAILURE() << "the checks threw";
            status = 2;
        }
    }
    // _exit skips the flushing of stdio buffers, so output of the checks still buffered would be
    // lost without these two calls.
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
} // namespace

void RunUnprivileged(const std::function<void(const QString& folder)>& checks)
{
    // The empty place puts nothing into the folder.
    RunUnprivileged([](const QString&) {}, checks);
}

void RunUnprivileged(const std::function<void(const QString& folder)>& place,
                     const std::function<void(const QString& folder)>& checks)
{
    // Without root there are no rights to drop; the temporary folder goes away when folder leaves
    // scope.
    if (::geteuid() != 0) {
        QTemporaryDir folder;
        place(folder.path());
        checks(folder.path());
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody";
    // The user may pass through the test home, but not look into it.
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
    // QTemporaryDir fills in the XXXXXX; base removes the folder when this function returns, after
    // the child has ended.
    QTemporaryDir base(TestHome() + "/unprivileged-XXXXXX");
    const QString folder = base.path();
    // Handing the folder to nobody lets the unprivileged child write inside it.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    place(folder);

    // Flushed before fork, so that output still buffered is not written twice, once by the parent
    // and once by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // RunAs never returns, so the child never reaches the parent's code below.
    if (child == 0)
        RunAs(*nobody, folder, checks);
    int status = 0;
    // Waiting for this very child also reaps it; a failed wait ends the test here through ASSERT.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the checks failed as the user nobody (status " << status << ", see above)";
}

} // namespace velarix::test
