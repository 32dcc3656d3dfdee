#include "system/SingleInstanceLock.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDateTime>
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
    EXPECT_TRUE(first->IsHeld());
    EXPECT_TRUE(QFile::exists(LockFilePath("in-process")));
    EXPECT_FALSE(SingleInstanceLock("in-process").IsHeld());
    EXPECT_TRUE(SingleInstanceLock("another-name").IsHeld());
    first.reset();
    EXPECT_TRUE(SingleInstanceLock("in-process").IsHeld());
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
    EXPECT_FALSE(SingleInstanceLock("killed").IsHeld());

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

} // namespace
