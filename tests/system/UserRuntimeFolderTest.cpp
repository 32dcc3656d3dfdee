/*
 * Checks UserRuntimeFolder and OpenOwnRegularFile against folders, links, FIFOs and files arranged
 * below the test home, each with the exact mode and, as root, the owner a case needs. Each case
 * sets XDG_RUNTIME_DIR, XDG_CACHE_HOME and HOME through ScopedVariable objects that live for that
 * pass of its loop, then calls the function and compares the result with the expected path, an
 * empty string or a failed open. Tree takes a sorted listing of a case's folder before and after
 * the call, so any folder the call makes shows up as a difference. Cases that need root to hand a
 * folder to uid 65534 are skipped otherwise.
 */
#include "system/UserRuntimeFolder.h"
#include "system/OwnRegularFile.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using velarix::test::HomeFile;
using velarix::test::ScopedVariable;

// The mode of the entry itself, or 0 when lstat fails, so a missing path fails both the S_ISREG
// check and any mode comparison.
mode_t ModeOf(const QString& path)
{
    struct stat status
    {
    };
    // lstat rather than stat, so a link reports its own mode and not its target's.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

QString MakeFolder(const QString& name, mode_t mode)
{
    const QString path = HomeFile(name);
    // mkpath's mode is reduced by the umask, so the chmod that follows is what sets the exact
    // mode, 0755 or 0777 as well as 0700.
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

// Every runtime value that is not an absolute, existing, real 0700 folder gives way to the
// fallback below the cache, and that fallback is left at mode 0700.
TEST(UserRuntimeFolder, TakesOnlyAPrivateRuntimeFolderAndElseAPrivateFolderBelowTheCache)
{
    const QString cache = HomeFile("cache-a");
    // With the cache at cache-a this is cache-a/Quillmark/runtime, the folder expected for every
    // case but the first.
    const QString fallback = cache + "/Quillmark/runtime";
    ::symlink(QFile::encodeName(MakeFolder("private-target", 0700)).constData(),
              QFile::encodeName(HomeFile("linked-runtime")).constData());
    struct Case
    {
        const char* what;
        QString runtime;
        QString expected;
    };
    // The link case points at a 0700 folder, yet its expected result is still the fallback: the
    // runtime folder is rejected for being a link, not for its target.
    const Case cases[] = {
        {"private runtime folder", MakeFolder("private-runtime", 0700), HomeFile("private-runtime")},
        {"unset", QString(), fallback},
        {"empty", QString(""), fallback},
        {"relative", QString("runtime"), fallback},
        {"the root", QString("/"), fallback},
        {"missing", HomeFile("no-such-folder"), fallback},
        {"open to others", MakeFolder("open-runtime", 0755), fallback},
        {"a link to a private folder", HomeFile("linked-runtime"), fallback},
    };
    // Set once outside the loop, so every falling-back case resolves the same folder and the first
    // one to fall back is the one that makes it.
    ScopedVariable cacheHome("XDG_CACHE_HOME", cache);
    for (const Case& c : cases) {
        ScopedVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        EXPECT_EQ(UserRuntimeFolder(), c.expected) << c.what;
    }
    // The mask 07777 drops the file-type bits of st_mode, leaving only the permission bits to
    // compare with 0700.
    EXPECT_EQ(ModeOf(fallback) & 07777, 0700u);
}

TEST(UserRuntimeFolder, IsEmptyWhenTheFolderBelowTheCacheIsNotARealPrivateFolder)
{
    ScopedVariable runtime("XDG_RUNTIME_DIR", QString());
    const QString cache = HomeFile("cache-b");
    // The parent must exist before the link is placed at runtime below it, or symlink fails.
    QDir().mkpath(cache + "/Quillmark");
    {
        // The block ends this variable before the one for cache-c is made, so the two are never
        // alive at once.
        ScopedVariable cacheHome("XDG_CACHE_HOME", cache);
        ::symlink(QFile::encodeName(MakeFolder("elsewhere", 0700)).constData(),
                  QFile::encodeName(cache + "/Quillmark/runtime").constData());
        EXPECT_EQ(UserRuntimeFolder(), QString()) << "a link";
    }
    const QString openCache = HomeFile("cache-c");
    // Only the last folder, runtime, is changed to 0777; its parents keep what mkpath gave them.
    MakeFolder("cache-c/Quillmark/runtime", 0777);
    ScopedVariable cacheHome("XDG_CACHE_HOME", openCache);
    EXPECT_EQ(UserRuntimeFolder(), QString()) << "a folder open to others";
}

// Every entry below the folder, links not followed, one a line.
std::string Tree(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next());
    // QDirIterator's order is not fixed, so sorting lets two listings of the same tree compare
    // equal.
    entries.sort();
    return entries.join('\n').toStdString();
}

// Expects an empty result and no new entry below the case's folder, except as root in the cases
// marked rootsOwn, where the folder below root's own home is expected.
TEST(UserRuntimeFolder, NoFolderWhereAnotherUserCouldChooseItsPlaceNorForAMissingHome)
{
    enum class Arrange
    {
        CacheOfAnotherUser,
        MakersFolderOfAnotherUser,
        CacheIsALink,
        MakersFolderIsALink,
        Home,
        // The cache folder is the default one below the home folder, and missing.
        HomeOfAnotherUser,
        HomeOthersMayWrite,
        HomeMissing,
        // The home is missing, the cache folder set below it.
        HomeMissingCacheBelow
    };
    // As root (with another user's environment), a folder of the environment that is not root's
    // own gives way to root's: the runtime folder is then made below root's own home, never in the
    // folders of the environment.
    const struct
    {
        const char* what;
        Arrange arrange;
        QString home;
        bool rootsOwn;
    } cases[] = {
        {"the cache folder is another user's", Arrange::CacheOfAnotherUser, HomeFile("home"), true},
        {"the maker's folder is another user's", Arrange::MakersFolderOfAnotherUser, HomeFile("home"), false},
        {"the cache folder is a link to another user's folder", Arrange::CacheIsALink, HomeFile("home"), true},
        {"the maker's folder is a link to another user's folder", Arrange::MakersFolderIsALink, HomeFile("home"),
         false},
        {"HOME unset", Arrange::Home, QString(), false},
        {"HOME empty", Arrange::Home, QString(""), false},
        {"HOME relative", Arrange::Home, QString("relative/home"), false},
        {"the home is another user's", Arrange::HomeOfAnotherUser, QString(), true},
        {"the home is a shared folder", Arrange::HomeOthersMayWrite, QString(), true},
        {"the home is missing", Arrange::HomeMissing, QString(), false},
        {"the home is missing, the cache folder set below it", Arrange::HomeMissingCacheBelow, QString(), false},
    };
    ScopedVariable runtime("XDG_RUNTIME_DIR", QString());
    const bool root = ::geteuid() == 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        // Only root can give a folder to another user, and only as root is a shared folder (one
        // of root's that others may write) not the user's own.
        const bool needsRoot = c.arrange == Arrange::CacheOfAnotherUser ||
                               c.arrange == Arrange::MakersFolderOfAnotherUser || c.arrange == Arrange::CacheIsALink ||
                               c.arrange == Arrange::MakersFolderIsALink || c.arrange == Arrange::HomeOfAnotherUser ||
                               c.arrange == Arrange::HomeOthersMayWrite;
        // Root always has a home: its own in the password database.
        if ((needsRoot && !root) || (c.arrange == Arrange::Home && root))
            continue;
        // The case index keeps every case in its own folder, for example fallback-3 for the
        // fourth.
        const QString base = MakeFolder(QStringLiteral("fallback-%1").arg(i), 0700);
        const QString cache = base + "/cache";
        const QString elsewhere = MakeFolder(QStringLiteral("fallback-%1/elsewhere").arg(i), 0700);
        if (root) {
            // As root, elsewhere belongs to uid and gid 65534, so the link cases point at another
            // user's folder; the link cases are skipped when not root.
            ASSERT_EQ(::chown(QFile::encodeName(elsewhere).constData(), 65534, 65534), 0);
        }
        const QByteArray makers = QFile::encodeName(cache + "/Quillmark");
        // These cases leave XDG_CACHE_HOME unset, so the cache is the default one below HOME.
        const bool defaultCache = c.arrange == Arrange::HomeOfAnotherUser || c.arrange == Arrange::HomeOthersMayWrite ||
                                  c.arrange == Arrange::HomeMissing;
        // The home is placed inside base so that anything made below it shows in Tree(base); in
        // HomeMissing it is named but never made.
        const bool homeInBase = defaultCache || c.arrange == Arrange::HomeMissingCacheBelow;
        const QString home = homeInBase ? base + "/home" : c.home;
        const QByteArray homeName = QFile::encodeName(home);
        switch (c.arrange) {
        case Arrange::CacheOfAnotherUser:
            ASSERT_TRUE(QDir().mkpath(cache));
            ASSERT_EQ(::chown(QFile::encodeName(cache).constData(), 65534, 65534), 0);
            break;
        case Arrange::MakersFolderOfAnotherUser:
            ASSERT_TRUE(QDir().mkpath(cache + "/Quillmark"));
            ASSERT_EQ(::chown(makers.constData(), 65534, 65534), 0);
            break;
        case Arrange::CacheIsALink:
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(cache).constData()), 0);
            break;
        case Arrange::MakersFolderIsALink:
            ASSERT_TRUE(QDir().mkpath(cache));
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), makers.constData()), 0);
            break;
        case Arrange::HomeOfAnotherUser:
            ASSERT_TRUE(QDir().mkpath(home));
            ASSERT_EQ(::chown(homeName.constData(), 65534, 65534), 0);
            break;
        case Arrange::HomeOthersMayWrite:
            ASSERT_TRUE(QDir().mkpath(home));
            ASSERT_EQ(::chmod(homeName.constData(), 0777), 0);
            break;
        case Arrange::Home:
        case Arrange::HomeMissing:
        case Arrange::HomeMissingCacheBelow:
            break;
        }
        // Taken after the arranging and before the call, so only what the call makes can differ.
        const std::string before = Tree(base);
        QString cacheVariable = cache; // unset for the default one below the home
        if (defaultCache)
            cacheVariable = QString();
        else if (c.arrange == Arrange::HomeMissingCacheBelow)
            cacheVariable = home + "/.cache";
        ScopedVariable cacheHome("XDG_CACHE_HOME", cacheVariable);
        ScopedVariable homeVariable("HOME", home);
        // Expected only when running as root in a case marked rootsOwn; every other case expects
        // an empty string.
        const QString rootsOwn = velarix::test::RootsHome() + "/.cache/Quillmark/runtime";
        EXPECT_EQ(UserRuntimeFolder(), root && c.rootsOwn ? rootsOwn : QString()) << c.what;
        EXPECT_EQ(Tree(base), before) << c.what << ": something was made";
        // Removed after each case so that no case finds root's folder already made by an earlier
        // one.
        QDir(velarix::test::RootsHome() + "/.cache").removeRecursively();
    }
}

// A regular file, a new file made with O_CREAT, and as root a file of another user each decide
// whether a descriptor comes back; links, FIFOs and folders never open.
TEST(OwnRegularFile, OpensOnlyARegularFileOfTheUsersOwnWithoutFollowingLinksOrWaiting)
{
    const QString folder = MakeFolder("own-files", 0700);
    const auto path = [&](const char* name) { return folder + '/' + name; };
    QFile regular(path("regular"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    ::symlink(QFile::encodeName(path("regular")).constData(), QFile::encodeName(path("link")).constData());
    ::symlink(QFile::encodeName(path("target")).constData(), QFile::encodeName(path("dangling")).constData());
    // Opening a FIFO read-only blocks until a writer appears, so the loop finishing shows the call
    // does not wait on it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QDir().mkpath(path("folder"));
    struct Case
    {
        const char* name;
        int flags;
        bool opens;
    };
    const Case cases[] = {
        {"regular", O_RDWR, true},   {"new", O_RDWR | O_CREAT, true},
        {"link", O_RDONLY, false},   {"dangling", O_RDWR | O_CREAT, false},
        {"fifo", O_RDONLY, false},   {"fifo", O_RDWR | O_CREAT, false},
        {"folder", O_RDONLY, false}, {"missing", O_RDONLY, false},
    };
    for (const Case& c : cases) {
        const int descriptor = OpenOwnRegularFile(path(c.name), c.flags);
        EXPECT_EQ(descriptor >= 0, c.opens) << c.name;
        if (descriptor >= 0)
            ::close(descriptor);
    }
    EXPECT_FALSE(QFileInfo::exists(path("target"))) << "the dangling link's target was made";
    // Only root can give the file to uid 65534, so only then is the other user's file checked.
    if (::geteuid() == 0) {
        // A file someone else owns, as the tests running as root can make it.
        ASSERT_EQ(::chown(QFile::encodeName(path("regular")).constData(), 65534, 65534), 0);
        EXPECT_EQ(OpenOwnRegularFile(path("regular"), O_RDWR), -1) << "another user's file";
    }
    // The file that the "new" case made is regular, and its permission bits are exactly 0600.
    EXPECT_TRUE(S_ISREG(ModeOf(path("new"))));
    EXPECT_EQ(ModeOf(path("new")) & 07777, 0600u);
}

} // namespace
