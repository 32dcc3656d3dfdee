// A program that root starts for a user runs as her, detached, with the environment it was given
// and nothing of root's; a start that fails says why and leaves nothing behind.
#include "system/StartProgramAsUser.h"
#include "tests/support/NoFreeDescriptors.h"
#include "tests/support/StandInOpener.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A user of no password database, in a group of her own and one more.
UserAccount Reader(const QString& home)
{
    return UserAccount {4242, 4242, "reader", QFile::encodeName(home), {4242, 4343}};
}

// The processes whose parent this process is, ended or not.
int ChildrenOfThisProcess()
{
    int children = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status("/proc/" + entry + "/stat");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = status.readAll();
        // After the name in parentheses: the state, then the parent's process id.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == ::getpid())
            ++children;
    }
    return children;
}

// While it lives, no user but root may have a process more: the limit a user's start meets.
class NoProcessesLeft
{
public:
    NoProcessesLeft()
    {
        ::getrlimit(RLIMIT_NPROC, &previous);
        const rlimit none {0, previous.rlim_max};
        ::setrlimit(RLIMIT_NPROC, &none);
    }
    ~NoProcessesLeft() { ::setrlimit(RLIMIT_NPROC, &previous); }

    NoProcessesLeft(const NoProcessesLeft&) = delete;
    NoProcessesLeft& operator=(const NoProcessesLeft&) = delete;

private:
    rlimit previous {};
};

TEST(StartProgramAsUser, RunsAsTheUserDetachedWithTheGivenEnvironmentAndNoneOfRootsDescriptors)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to start a program as another user";
    const velarix::test::StandInOpener opener("as-user-started", 4242);
    // A file only root may read, open in this process without being closed on exec.
    const QString secret = velarix::test::HomeFile("roots-secret");
    QFile secretFile(secret);
    ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const int held = ::open(QFile::encodeName(secret).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    const int childrenBefore = ChildrenOfThisProcess();

    const QString why = StartProgramAsUser(Reader(opener.RecordFolder()), QFile::encodeName(opener.Program()),
                                           {"https://www.quillmark.example/"}, {"LANG=C.UTF-8", "PATH=/usr/bin:/bin"});

    ::close(held);
    EXPECT_EQ(why.toStdString(), "");
    // It returned before the program has done anything, and left no child to wait for.
    EXPECT_EQ(ChildrenOfThisProcess(), childrenBefore);
    EXPECT_FALSE(opener.Recorded());
    opener.Release();
    const std::optional<velarix::test::OpenerRecord> record = opener.WaitForRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->userId.toStdString(), "4242");
    EXPECT_EQ(record->groups.toStdString(), "4242 4343");
    EXPECT_EQ(record->folder.toStdString(), opener.RecordFolder().toStdString());
    EXPECT_EQ(record->address.toStdString(), "https://www.quillmark.example/");
    EXPECT_TRUE(record->sessionLeader);
    for (const char* standard : {"0", "1", "2"})
        EXPECT_EQ(record->descriptors.value(standard).toStdString(), "/dev/null") << standard;
    EXPECT_FALSE(record->descriptors.values().contains(secret));
    EXPECT_EQ(record->environment.join(' ').toStdString(), "LANG=C.UTF-8 PATH=/usr/bin:/bin");
}

TEST(StartProgramAsUser, AStartThatFailsSaysWhyAndLeavesNoProcess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to start a program as another user";
    const velarix::test::StandInOpener opener("as-user-refused", 4242);
    // A copy of the stand-in that only root may run.
    const QString rootsOwn = opener.Folder() + "/roots-own";
    ASSERT_TRUE(QFile::copy(opener.Program(), rootsOwn));
    ASSERT_EQ(::chmod(QFile::encodeName(rootsOwn).constData(), 0700), 0);
    const struct
    {
        const char* name;
        QString program;
        std::function<void(const std::function<void()>&)> around;
        const char* step;
    } cases[] = {
        {"no such program", opener.Folder() + "/missing", [](const auto& start) { start(); }, "execve"},
        {"a program only root may run", rootsOwn, [](const auto& start) { start(); }, "execve"},
        {"no process left for her", opener.Program(),
         [](const auto& start) {
             const NoProcessesLeft limit;
             start();
         },
         ": Resource temporarily unavailable"},
        {"no descriptor left", opener.Program(),
         [](const auto& start) {
             const velarix::test::NoFreeDescriptors exhausted;
             start();
         },
         ": Too many open files"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        opener.Reset();
        const int childrenBefore = ChildrenOfThisProcess();
        QString why;

        row.around(
            [&] { why = StartProgramAsUser(Reader(opener.RecordFolder()), QFile::encodeName(row.program), {}, {}); });

        EXPECT_TRUE(why.contains(row.step)) << why.toStdString();
        EXPECT_EQ(ChildrenOfThisProcess(), childrenBefore);
        opener.Release();
        EXPECT_FALSE(opener.Recorded());
    }
}

} // namespace
