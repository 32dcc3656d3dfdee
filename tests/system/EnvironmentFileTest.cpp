#include "system/EnvironmentFile.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// As root, the entry that a variable names is judged before it is opened, since a device may act
// on being opened: only a regular file, or a missing one that the flags make, is opened. The
// device has the numbers of /dev/null, and the FIFO a reader, so that today's open of either
// would succeed; a watch on each entry (the link's target for the link) sees every open.
TEST(EnvironmentFile, AsRootOnlyARegularFileIsOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString folder = velarix::test::HomeFile("environment-files");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray device = QFile::encodeName(folder + "/device");
    const QByteArray fifo = QFile::encodeName(folder + "/fifo");
    const QByteArray target = QFile::encodeName(folder + "/target");
    ASSERT_EQ(::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(QFile(folder + "/target").open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(folder + "/target", folder + "/link"));
    ASSERT_TRUE(QFile(folder + "/regular").open(QIODevice::WriteOnly));
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    for (const QByteArray& entry : {device, fifo, target})
        ASSERT_GE(::inotify_add_watch(watcher, entry.constData(), IN_OPEN), 0) << entry.constData();

    const int writing = O_WRONLY | O_APPEND | O_CREAT;
    const struct
    {
        const char* name;
        int flags;
        bool opened;
    } cases[] = {
        // Refused without being opened.
        {"device", O_RDONLY, false},
        {"device", writing, false},
        {"fifo", writing, false},
        {"link", O_RDONLY, false},
        {"missing", O_RDONLY, false},
        // Opened: a regular file, and a missing one that the flags make.
        {"regular", O_RDONLY, true},
        {"made", writing, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " with flags " << c.flags);
        QString why;
        const int descriptor = OpenEnvironmentFile(folder + '/' + c.name, c.flags, why);
        EXPECT_EQ(descriptor >= 0, c.opened) << why.toStdString();
        EXPECT_EQ(why.isEmpty(), c.opened) << why.toStdString();
        if (descriptor >= 0)
            ::close(descriptor);
    }
    EXPECT_TRUE(QFileInfo(folder + "/made").isFile());
    char events[4096];
    EXPECT_EQ(::read(watcher, events, sizeof events), -1) << "an entry that is not a regular file was opened";
    ::close(watcher);
    ::close(reader);
}

} // namespace
