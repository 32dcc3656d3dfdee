#include "system/StaleLockFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/system/LockFileKinds.h"

#include <QFile>
#include <QLockFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// The file the path names now: its inode, 0 when nothing is there.
ino_t FileAt(const QString& path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// The removal that QLockFile makes of a lock file it finds stale, step by step as it makes it:
// under the removers' lock it opens the file; later it takes the file's native lock and unlinks
// the path, whatever file the path names by then.
class QLockFileRemoval
{
public:
    explicit QLockFileRemoval(const QString& path)
        : path(QFile::encodeName(path))
        , removers(path + ".rmlock")
    {
        EXPECT_TRUE(removers.tryLock(0));
        descriptor = ::open(this->path.constData(), O_WRONLY | O_CLOEXEC);
        EXPECT_GE(descriptor, 0);
    }

    void Finish()
    {
        EXPECT_EQ(::flock(descriptor, LOCK_EX | LOCK_NB), 0);
        ::unlink(path.constData());
        ::close(descriptor);
        removers.unlock();
    }

private:
    QByteArray path;
    QLockFile removers;
    int descriptor = -1;
};

// Two removers of one lock file left by a holder that has ended, each followed by its own try of
// the lock: one removes the file while the other waits or does nothing, and one holder has the
// lock in the end. Ours is ClearStaleLockFile before QLockFile::tryLock, as the records and the
// router take their locks; QLockFile's own removal runs inside its tryLock.
TEST(StaleLockFile, OneRemoverAtATimeAndOneHolderInTheEnd)
{
    enum class Second
    {
        QLockFileUnderWayWhenOursStarts,
        QLockFileStartingWhileOursIsUnderWay,
        OursStartingWhileOursIsUnderWay,
    };
    const struct
    {
        const char* what;
        Second second;
    } cases[] = {
        {"QLockFile's removal under way when ours starts", Second::QLockFileUnderWayWhenOursStarts},
        {"QLockFile's removal starting while ours is under way", Second::QLockFileStartingWhileOursIsUnderWay},
        {"another of ours starting while ours is under way", Second::OursStartingWhileOursIsUnderWay},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const char* what = cases[i].what;
        const QString path = velarix::test::HomeFile(QStringLiteral("two-removers-%1.lock").arg(i));
        velarix::test::WriteLockFile(path, velarix::test::LockFileKind::DeadHolder, false);
        const ino_t judged = FileAt(path);
        QLockFile ours(path);
        ours.setStaleLockTime(0);
        QLockFile theirs(path);
        theirs.setStaleLockTime(0);
        const auto expectUntouched = [&](const char* when) {
            EXPECT_EQ(FileAt(path), judged) << what << ": the lock file was removed " << when;
        };

        if (cases[i].second == Second::QLockFileUnderWayWhenOursStarts) {
            QLockFileRemoval removal(path);
            ClearStaleLockFile(path, FileOwner::User);
            expectUntouched("while QLockFile's removal of it was under way");
            ours.tryLock(0);
            removal.Finish();
            theirs.tryLock(0);
        } else {
            bool secondStarted = false;
            SetStaleLockRemovalStep([&] {
                // A second remover that reaches this step too must not start a third.
                if (std::exchange(secondStarted, true))
                    return;
                if (cases[i].second == Second::QLockFileStartingWhileOursIsUnderWay)
                    EXPECT_FALSE(theirs.tryLock(0)) << what;
                else
                    ClearStaleLockFile(path, FileOwner::User);
                expectUntouched("by a second remover");
            });
            ClearStaleLockFile(path, FileOwner::User);
            SetStaleLockRemovalStep(nullptr);
            EXPECT_EQ(FileAt(path), 0u) << what << ": the stale lock file is still there";
            ours.tryLock(0);
            theirs.tryLock(0);
        }
        EXPECT_EQ(int(ours.isLocked()) + int(theirs.isLocked()), 1) << what;
    }
}

} // namespace
