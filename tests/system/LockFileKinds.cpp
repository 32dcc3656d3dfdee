/*
 * Writes a lock file in one of the states a QLockFile lock can be found in, for tests of how a
 * change treats a lock it meets. Contents picks the bytes: the kinds tied to a holder start from
 * the lines a real QLockFile writes for this process in a sibling ".own" file, then swap one line.
 * WriteLockFile writes those bytes and dates the file either a fixed time in the past or now.
 */
#include "tests/system/LockFileKinds.h"

#include <QFile>
#include <QLockFile>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace velarix::test {

namespace {

// The lines QLockFile writes for this process.
QByteArray OwnLockLines(const QString& path)
{
    QLockFile own(path + ".own");
    EXPECT_TRUE(own.tryLock(0));
    QFile file(path + ".own");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // The lock is still held here, so its file is read before own's destructor unlocks it.
    return file.readAll();
}

QByteArray WithLine(const QByteArray& lines, int index, const QByteArray& value)
{
    QByteArrayList split = lines.split('\n');
    split[index] = value;
    return split.join('\n');
}

// The id of a process of this host that has ended (and been waited for).
QByteArray EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return QByteArray::number(child);
}

QByteArray Contents(const QString& path, LockFileKind kind)
{
    switch (kind) {
    case LockFileKind::Empty:
        return {};
    case LockFileKind::Garbage:
        return "not a lock file\n";
    case LockFileKind::OtherHost:
        // Index 2 is the host line, so only the host differs from this process's own lines.
        return WithLine(OwnLockLines(path), 2, "elsewhere.invalid");
    case LockFileKind::DeadHolder:
        return WithLine(OwnLockLines(path), 0, EndedProcessId());
    case LockFileKind::LiveHolder:
        return OwnLockLines(path);
    }
    return {};
}

} // namespace

void WriteLockFile(const QString& path, LockFileKind kind, bool old)
{
    const QByteArray contents = Contents(path, kind);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
    file.close();
    const utimbuf longAgo {946684800, 946684800};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), old ? &longAgo : nullptr), 0);
}

} // namespace velarix::test
