#include "system/SingleInstanceLock.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

namespace {

// A probe that takes the lock; its first line says whether it holds it.
struct LockProbe
{
    explicit LockProbe(const QString& name) { process.start(VELARIX_SYSTEM_PROBE, {"lock", name}); }
    ~LockProbe()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(velarix::test::WaitLimitMilliseconds))
            process.kill();
        process.waitForFinished();
    }

    QString Answer()
    {
        while (!process.canReadLine() && process.waitForReadyRead(velarix::test::WaitLimitMilliseconds)) {
        }
        return QString::fromLatin1(process.readLine()).trimmed();
    }

    QProcess process;
};

QString LockFilePath(const QString& name)
{
    return velarix::test::HomeFile(QStringLiteral("runtime/%1-%2.lock").arg(name).arg(::getuid()));
}

TEST(SingleInstanceLock, OneHolderInAProcessUntilItIsGone)
{
    auto first = std::make_unique<SingleInstanceLock>("in-process");
    EXPECT_TRUE(first->MayRun());
    EXPECT_TRUE(QFile::exists(LockFilePath("in-process")));
    EXPECT_FALSE(SingleInstanceLock("in-process").MayRun());
    EXPECT_TRUE(SingleInstanceLock("another-name").MayRun());
    first.reset();
    EXPECT_TRUE(SingleInstanceLock("in-process").MayRun());
}

TEST(SingleInstanceLock, OneOfTwoRacingCopiesWins)
{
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
    ASSERT_TRUE(QFile::exists(LockFilePath("killed")));
    EXPECT_EQ(LockProbe("killed").Answer(), "held");
}

TEST(SingleInstanceLock, LongHeldLockIsNotTakenOver)
{
    LockProbe holder("long-held");
    ASSERT_EQ(holder.Answer(), "held");
    QFile lockFile(LockFilePath("long-held"));
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_EQ(LockProbe("long-held").Answer(), "refused");
}

TEST(SingleInstanceLock, WithoutARuntimeFolderTheLockLiesInAPrivateFolderBelowTheCache)
{
    using velarix::test::HomeFile;
    const QString lockName = QStringLiteral("fallback-%1.lock").arg(::getuid());
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment cache("XDG_CACHE_HOME", QFile::encodeName(HomeFile("lock-cache")));
    {
        const SingleInstanceLock first("fallback");
        EXPECT_TRUE(first.MayRun());
        EXPECT_TRUE(QFile::exists(HomeFile("lock-cache/Quillmark/runtime/" + lockName)));
        EXPECT_FALSE(QFile::exists(QDir::temp().filePath(lockName)));
        EXPECT_FALSE(SingleInstanceLock("fallback").MayRun());
    }

    // No private folder below the cache either (one open to others): every copy runs, unlocked.
    ScopedEnvironment openCache("XDG_CACHE_HOME", QFile::encodeName(HomeFile("open-cache")));
    ASSERT_TRUE(QDir().mkpath(HomeFile("open-cache/Quillmark/runtime")));
    ASSERT_TRUE(QFile::setPermissions(HomeFile("open-cache/Quillmark/runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther));
    testing::internal::CaptureStderr();
    const SingleInstanceLock first("fallback");
    const SingleInstanceLock second("fallback");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.MayRun());
    EXPECT_TRUE(second.MayRun());
    EXPECT_NE(errors.find("running without it"), std::string::npos) << errors;
    EXPECT_FALSE(QFile::exists(HomeFile("open-cache/Quillmark/runtime/" + lockName)));
    EXPECT_FALSE(QFile::exists(QDir::temp().filePath(lockName)));
}

} // namespace
