/*
 * Tests SingleInstanceLock, which lets one copy per name and user run by holding a lock file named
 * after both. Within one process, a second lock of the same name is refused until the first is
 * destroyed. Across processes, LockProbe runs the system probe with "lock" and a name and reads
 * its first line, "held" or "refused". The cases cover racing copies, a killed holder, stale and
 * fresh lock files of several kinds, things at the lock path that are no lock file, having no free
 * descriptor, and the fallback below the cache folder.
 */
#include "system/SingleInstanceLock.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/NoFreeDescriptors.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"
#include "tests/system/LockFileKinds.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// A probe that takes the lock; its first line says whether it holds it.
struct LockProbe
{
    explicit LockProbe(const QString& name) { process.start(VELARIX_SYSTEM_PROBE, {"lock", name}); }
    ~LockProbe()
    {
        // Closing stdin first gives the probe the chance to end on its own; if it does not end
        // within the wait limit it is killed, and the second wait reaps it.
        process.closeWriteChannel();
        if (!process.waitForFinished(velarix::test::WaitLimitMilliseconds))
            process.kill();
        process.waitForFinished();
    }

    QString Answer()
    {
        // Waits in steps of the limit until a whole line is buffered. If a wait times out first,
        // readLine returns whatever is there, possibly nothing, so a hung probe fails the
        // comparison instead of blocking the test.
        while (!process.canReadLine() && process.waitForReadyRead(velarix::test::WaitLimitMilliseconds)) {
        }
        return QString::fromLatin1(process.readLine()).trimmed();
    }

    QProcess process;
};

QString LockFilePath(const QString& name)
{
    // Uses the real uid in the name, e.g. "race-0" for uid 1000 gives runtime/race-0-1000.lock
    // under the test home.
    return velarix::test::HomeFile(QStringLiteral("runtime/%1-%2.lock").arg(name).arg(::getuid()));
}

TEST(SingleInstanceLock, OneHolderInAProcessUntilItIsGone)
{
    // Held through a pointer so that reset can end this holder's life partway through the test.
    auto first = std::make_unique<SingleInstanceLock>("in-process");
    EXPECT_TRUE(first->MayRun());
    EXPECT_TRUE(QFile::exists(LockFilePath("in-process")));
    // The temporary lock is destroyed at the end of the statement, so it never holds the name
    // afterwards.
    EXPECT_FALSE(SingleInstanceLock("in-process").MayRun());
    EXPECT_TRUE(SingleInstanceLock("another-name").MayRun());
    first.reset();
    EXPECT_TRUE(SingleInstanceLock("in-process").MayRun());
}

TEST(SingleInstanceLock, OneOfTwoRacingCopiesWins)
{
    // A new name each round means every race starts with no lock file, and exactly one of the two
    // probes must win.
    for (int round = 0; round < 3; ++round) {
        const QString name = QStringLiteral("race-%1").arg(round);
        LockProbe a(name);
        LockProbe b(name);
        const QStringList answers = {a.Answer(), b.Answer()};
        EXPECT_EQ(answers.count("held"), 1) << answers.join(' ').toStdString();
        EXPECT_EQ(answers.count("refused"), 1);
    }
}

TEST(SingleInstanceLock, KilledHolderDoesNotBlockTheNextCopy)
{
    LockProbe holder("killed");
    ASSERT_EQ(holder.Answer(), "held");
    EXPECT_EQ(LockProbe("killed").Answer(), "refused");
    EXPECT_FALSE(SingleInstanceLock("killed").MayRun());

    holder.process.kill(); // SIGKILL: no clean-up
    ASSERT_TRUE(holder.process.waitForFinished(velarix::test::WaitLimitMilliseconds));
    // The file is left behind, so the next probe has to see that its holder is gone rather than
    // rely on the file being absent.
    ASSERT_TRUE(QFile::exists(LockFilePath("killed")));
    EXPECT_EQ(LockProbe("killed").Answer(), "held");
}

TEST(SingleInstanceLock, LongHeldLockIsNotTakenOver)
{
    LockProbe holder("long-held");
    ASSERT_EQ(holder.Answer(), "held");
    QFile lockFile(LockFilePath("long-held"));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    // Ages the file by an hour while its holder still runs; age alone must not make the lock count
    // as stale.
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_EQ(LockProbe("long-held").Answer(), "refused");
}

struct stat StatusOf(const QString& path)
{
    // Zeroed first, so a path lstat cannot describe gives st_ino and st_mode of 0.
    struct stat status
    {
    };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

TEST(SingleInstanceLock, ALockThisCopyCannotOpenAndTestIsNeverTakenOver)
{
    LockProbe holder("untested");
    ASSERT_EQ(holder.Answer(), "held");
    const QString path = LockFilePath("untested");
    // Held for an hour: its age alone tells nothing.
    const utimbuf anHourAgo {::time(nullptr) - 3600, ::time(nullptr) - 3600};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &anHourAgo), 0);
    const struct stat before = StatusOf(path);

    testing::internal::CaptureStderr();
    bool mayRun = true;
    {
        // With no descriptor free, the lock cannot be opened to test who holds it. The copy must
        // refuse, name the path and EMFILE's text on stderr, and leave the file alone.
        const velarix::test::NoFreeDescriptors outOfDescriptors;
        mayRun = SingleInstanceLock("untested").MayRun();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(mayRun);
    EXPECT_NE(errors.find(QFile::encodeName(path).constData()), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::strerror(EMFILE)), std::string::npos) << errors;
    // A lock that was removed and made anew would have a different inode.
    EXPECT_EQ(StatusOf(path).st_ino, before.st_ino) << "the live holder's lock file was removed";
    EXPECT_EQ(LockProbe("untested").Answer(), "refused");
}

QByteArray ContentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SingleInstanceLock, ALockNoLiveCopyCanHoldIsTakenOverAndWhatIsNoLockFileIsNeitherOpenedNorObeyed)
{
    using velarix::test::LockFileKind;
    using velarix::test::WriteLockFile;
    enum class Outcome
    {
        TakenOver,
        Refused,
        RunsWithoutTheLock,
    };
    struct Case
    {
        const char* what;
        std::function<void(const QString& path)> make;
        Outcome outcome;
    };
    // Both helpers return makers that build the named thing at whatever path a row passes them.
    const auto lockFile = [](LockFileKind kind, bool old) {
        return [=](const QString& path) { WriteLockFile(path, kind, old); };
    };
    const auto link = [](const QString& target) {
        return [=](const QString& path) {
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        };
    };
    // An old empty lock outside the runtime folder, which links point at; it must still exist at
    // the end.
    const QString linkedLock = velarix::test::HomeFile("linked-lock");
    WriteLockFile(linkedLock, LockFileKind::Empty, true);
    std::vector<Case> cases = {
        {"a FIFO", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         Outcome::RunsWithoutTheLock},
        {"a dangling link", link(velarix::test::HomeFile("nowhere")), Outcome::RunsWithoutTheLock},
        {"a link to an old empty lock", link(linkedLock), Outcome::RunsWithoutTheLock},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, Outcome::RunsWithoutTheLock},
        {"an old empty lock", lockFile(LockFileKind::Empty, true), Outcome::TakenOver},
        {"a fresh empty lock", lockFile(LockFileKind::Empty, false), Outcome::Refused},
        {"an old garbage lock", lockFile(LockFileKind::Garbage, true), Outcome::TakenOver},
        {"a fresh garbage lock", lockFile(LockFileKind::Garbage, false), Outcome::Refused},
        {"an old lock of another host", lockFile(LockFileKind::OtherHost, true), Outcome::TakenOver},
        {"a fresh lock of another host", lockFile(LockFileKind::OtherHost, false), Outcome::Refused},
        {"a fresh lock of a process that has ended", lockFile(LockFileKind::DeadHolder, false), Outcome::TakenOver},
        {"an old lock of a live process", lockFile(LockFileKind::LiveHolder, true), Outcome::Refused},
        // QLockFile opens the removers' lock beside a lock it finds stale.
        {"a FIFO at the removers' lock beside an old empty lock",
         [](const QString& path) {
             WriteLockFile(path, LockFileKind::Empty, true);
             ASSERT_EQ(::mkfifo(QFile::encodeName(path + ".rmlock").constData(), 0600), 0);
         },
         Outcome::RunsWithoutTheLock},
        {"a link at the removers' lock beside a lock of a process that has ended",
         [&](const QString& path) {
             WriteLockFile(path, LockFileKind::DeadHolder, false);
             link(linkedLock)(path + ".rmlock");
         },
         Outcome::RunsWithoutTheLock},
    };
    // Only root can hand a file to another owner, so this row is added just then, with 65534 as
    // the new uid and gid.
    if (::geteuid() == 0) {
        // A file someone else owns, as the tests running as root can make it.
        cases.push_back({"another user's old empty lock",
                         [](const QString& path) {
                             WriteLockFile(path, LockFileKind::Empty, true);
                             ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
                         },
                         Outcome::RunsWithoutTheLock});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each row gets its own name from its index, so no row meets another row's lock.
        const QString name = QStringLiteral("kind-%1").arg(i);
        const QString path = LockFilePath(name);
        c.make(path);
        // Type and inode are kept so that rows that do not take the lock over can show its place
        // was left as it was.
        const struct stat before = StatusOf(path);
        // Only a regular file is read here: the test must not hang on a FIFO either.
        const QByteArray contents = S_ISREG(before.st_mode) ? ContentsOf(path) : QByteArray();

        // A probe that hangs on what it finds fails the row within the wait limit.
        LockProbe probe(name);
        const QString answer = probe.Answer();
        // Both TakenOver and RunsWithoutTheLock rows answer "held"; they differ in what the file
        // holds afterwards and in what the probe prints.
        EXPECT_EQ(answer, c.outcome == Outcome::Refused ? "refused" : "held") << c.what;
        if (c.outcome == Outcome::TakenOver) {
            qint64 pid = 0;
            QString host;
            QString application;
            // After a take-over the file must name the probe's own pid, not the one written by the
            // row.
            EXPECT_TRUE(QLockFile(path).getLockInfo(&pid, &host, &application)) << c.what;
            EXPECT_EQ(pid, probe.process.processId()) << c.what;
        }
        probe.process.closeWriteChannel();
        if (!probe.process.waitForFinished(velarix::test::WaitLimitMilliseconds))
            probe.process.kill();
        // Read after the probe has ended, so it holds every message. A copy running without the
        // lock must name the path, and the other rows print nothing.
        const QString errors = QString::fromLocal8Bit(probe.process.readAllStandardError());
        if (c.outcome == Outcome::RunsWithoutTheLock)
            EXPECT_TRUE(errors.contains(path)) << c.what << ": " << errors.toStdString();
        else
            EXPECT_EQ(errors, "") << c.what;
        // Rows that do not take the lock over must leave the type and the inode, and for a regular
        // file the bytes, as they were.
        if (c.outcome != Outcome::TakenOver) {
            const struct stat after = StatusOf(path);
            EXPECT_EQ(after.st_mode, before.st_mode) << c.what << ": the lock's place changed";
            EXPECT_EQ(after.st_ino, before.st_ino) << c.what << ": the lock's place changed";
            if (S_ISREG(before.st_mode)) {
                EXPECT_EQ(ContentsOf(path), contents) << c.what;
            }
        }
    }
    // The linked lock still existing and "nowhere" not existing show that neither link was
    // followed.
    EXPECT_TRUE(QFileInfo::exists(linkedLock)) << "the link was followed";
    EXPECT_FALSE(QFileInfo::exists(velarix::test::HomeFile("nowhere"))) << "the dangling link's target was made";
}

TEST(SingleInstanceLock, WithoutARuntimeFolderTheLockLiesInAPrivateFolderBelowTheCache)
{
    using velarix::test::HomeFile;
    const QString lockName = QStringLiteral("fallback-%1.lock").arg(::getuid());
    // Unsets XDG_RUNTIME_DIR and points XDG_CACHE_HOME into the test home while these objects
    // live.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment cache("XDG_CACHE_HOME", QFile::encodeName(HomeFile("lock-cache")));
    {
        const SingleInstanceLock first("fallback");
        EXPECT_TRUE(first.MayRun());
        // The lock lands in a runtime folder below the cache, and nothing falls back to the temp
        // folder.
        EXPECT_TRUE(QFile::exists(HomeFile("lock-cache/Quillmark/runtime/" + lockName)));
        EXPECT_FALSE(QFile::exists(QDir::temp().filePath(lockName)));
        // The first lock still holds inside this block, so a second copy is refused.
        EXPECT_FALSE(SingleInstanceLock("fallback").MayRun());
    }

    // No private folder below the cache either (one open to others): every copy runs, unlocked.
    ScopedEnvironment openCache("XDG_CACHE_HOME", QFile::encodeName(HomeFile("open-cache")));
    // Makes the runtime folder below the new cache writable by others, which the lock must refuse
    // to use.
    ASSERT_TRUE(QDir().mkpath(HomeFile("open-cache/Quillmark/runtime")));
    ASSERT_TRUE(QFile::setPermissions(HomeFile("open-cache/Quillmark/runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther));
    // Stderr is captured around construction alone, so the warning must be printed when the lock
    // is built.
    testing::internal::CaptureStderr();
    const SingleInstanceLock first("fallback");
    const SingleInstanceLock second("fallback");
    const std::string errors = testing::internal::GetCapturedStderr();
    // Both copies may run, and no lock file is made in the open folder or in temp.
    EXPECT_TRUE(first.MayRun());
    EXPECT_TRUE(second.MayRun());
    EXPECT_NE(errors.find("running without it"), std::string::npos) << errors;
    EXPECT_FALSE(QFile::exists(HomeFile("open-cache/Quillmark/runtime/" + lockName)));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(lockName)));
}

} // namespace
