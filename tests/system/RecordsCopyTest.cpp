/*
 * Tests how records are read and changed through private copies. Reads take a copy in memory or,
 * failing that, in the user's runtime folder, while a change copies the file beside itself as a
 * regular 0600 file of this user that replaces the file. The tests tell a missing file, whose
 * values read as empty and whose deletion gives 2, from one that cannot be reached, which gives an
 * empty optional and 5 with a message on stderr. EndedProcess, LiveProcess and CopyName set up the
 * leftover copies that a change removes only when an ended process made them. Last, as root,
 * records in folders another user could change are refused.
 */
#include "system/RecordsCopy.h"
#include "system/RecordsFile.h"
#include "system/Registry.h"
#include "system/UserRuntimeFolder.h"
#include "tests/support/NoRecordsCopyInMemory.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using velarix::test::HomeFile;
using velarix::test::ScopedVariable;

TEST(RecordsCopy, InMemoryIsNoneWhereTheProcessCannotNameItsFileInMemory)
{
    // The first call can make a copy in memory; NoRecordsCopyInMemory takes that away for as long
    // as it lives, so the same call then gives none.
    EXPECT_TRUE(RecordsCopy::InMemory("[values]\na=1\n"));
    velarix::test::NoRecordsCopyInMemory noMemory;
    EXPECT_FALSE(RecordsCopy::InMemory("[values]\na=1\n"));
}

TEST(Registry, ReadsWithoutACopyInMemoryTakeTheRuntimeFolderAndWithoutOneEndWith5WhileChangesNeedNone)
{
    const QString key = "Software\\Quillmark\\Without Memory\\values";
    const QString file = HomeFile("config-home/Quillmark/Without Memory.conf");
    // A value in the key and one in a subkey are written before copies in memory are taken away,
    // so the reads below must go through the runtime folder.
    ASSERT_EQ(WriteRegistryString(key, "a", RegistryRoot::CurrentUser, "1"), 0);
    ASSERT_EQ(WriteRegistryString(key + "\\sub", "b", RegistryRoot::CurrentUser, "2"), 0);
    velarix::test::NoRecordsCopyInMemory noMemory;

    // Through a private copy in the runtime folder, which is gone again after the read.
    const QString runtime = UserRuntimeFolder();
    ASSERT_FALSE(runtime.isEmpty());
    // Listing the runtime folder before and after the reads shows that each read's copy was
    // removed again.
    const QStringList before = QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a"), QString("1"));
    // An absent value reads as an empty string, unlike the failures below, which read as no value
    // at all.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "missing"), QString());
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key), QStringList({"a"}));
    EXPECT_EQ(EnumerateUserSubkeys(key), QStringList({"sub"}));
    EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);

    // Without a runtime folder nothing can be read, and nothing reads as missing either.
    const QString notAFolder = HomeFile("no-cache-folder");
    // A regular file named as the cache home leaves no cache-based fallback, and with
    // XDG_RUNTIME_DIR empty as well UserRuntimeFolder finds nothing.
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ScopedVariable noRuntime("XDG_RUNTIME_DIR", QString());
    ScopedVariable noCache("XDG_CACHE_HOME", notAFolder);
    ASSERT_EQ(UserRuntimeFolder(), QString());
    // Stderr is captured to check that the reason is reported with the records file's path.
    testing::internal::CaptureStderr();
    // With no place for a copy, every read gives an empty optional, even for a name the file
    // lacks, so a caller cannot mistake the failure for a missing value.
    EXPECT_FALSE(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a").has_value());
    EXPECT_FALSE(ReadRegistryValue(RegistryRoot::CurrentUser, key, "missing").has_value());
    EXPECT_FALSE(EnumerateValueNames(RegistryRoot::CurrentUser, key).has_value());
    EXPECT_FALSE(EnumerateUserSubkeys(key).has_value());
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("No runtime folder of the user's own for a copy of the records " +
                          QFile::encodeName(file).toStdString()),
              std::string::npos)
        << errors;
    // A change makes its copy beside the file, which it replaces; nothing else stays there.
    const QStringList files = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    // The change succeeds without a runtime folder, and the folder's listing is the same
    // afterwards, so its copy beside the file took the file's place.
    EXPECT_EQ(WriteRegistryString(key, "c", RegistryRoot::CurrentUser, "3"), 0);
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("values/c"), "3");
    EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), files);
    // A key of another form names no file: its values are missing, whatever the folders.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, "Software\\Quillmark", "a"), QString());
}

TEST(Registry, ARecordsFileThatCannotBeReachedIsNotMissingButEndsWith5)
{
    const QString key = "Software\\Quillmark\\Behind\\values";
    const QString folder = HomeFile("behind");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A link naming itself: any path through it fails with a loop error instead of not found.
    ASSERT_TRUE(QFile::link(folder + "/loop", folder + "/loop"));
    QFile file(folder + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Each case sets the user base to a path that cannot hold the records file. missing marks the
    // ones that count as absent, a folder that is not there or a file in the way. The loop and the
    // 300-character name fail for another reason, so the file's state is unknown and the calls end
    // with 5 and a message.
    const struct
    {
        const char* what;
        // The base of the user records, below which the records file lies.
        QString base;
        bool missing;
    } cases[] = {
        {"a missing folder on the way", folder + "/missing", true},
        {"a file on the way", file.fileName() + "/config", true},
        {"a loop of links on the way", folder + "/loop/config", false},
        {"a name too long on the way", folder + '/' + QString(300, 'n'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // XDG_CONFIG_HOME is set only for this case and restored when config goes out of scope.
        ScopedVariable config("XDG_CONFIG_HOME", c.base);
        testing::internal::CaptureStderr();
        const std::optional<QString> value = ReadRegistryValue(RegistryRoot::CurrentUser, key, "a");
        const std::optional<QStringList> names = EnumerateValueNames(RegistryRoot::CurrentUser, key);
        // An empty subkey name deletes the whole key: 2 where the file is absent, 5 where it
        // cannot be reached.
        const int deleted = DeleteRegistryTree(key, QString(), RegistryRoot::CurrentUser);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.missing) {
            EXPECT_EQ(value, QString());
            EXPECT_EQ(names, QStringList());
            EXPECT_EQ(deleted, 2);
        } else {
            EXPECT_FALSE(value.has_value());
            EXPECT_FALSE(names.has_value());
            EXPECT_EQ(deleted, 5);
            EXPECT_NE(errors.find("/Quillmark/Behind.conf cannot be read: "), std::string::npos) << errors;
        }
    }
    // A folder on the way that this user may not search: as an ordinary user, since root may.
    velarix::test::RunUnprivileged([&key](const QString& home) {
        const QString records = home + "/config/Quillmark";
        QSettings(records + "/Behind.conf", QSettings::IniFormat).setValue("values/a", "1");
        // Mode 0 takes away search permission, so the file below can be neither opened nor checked
        // for existence.
        ASSERT_EQ(::chmod(QFile::encodeName(records).constData(), 0), 0);
        ScopedVariable config("XDG_CONFIG_HOME", home + "/config");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a").has_value());
        EXPECT_EQ(DeleteRegistryTree(key, QString(), RegistryRoot::CurrentUser), 5);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("Behind.conf cannot be read: "), std::string::npos) << errors;
        ::chmod(QFile::encodeName(records).constData(), 0700);
    });
}

TEST(RecordsFile, AChangeCopiesTheFileBesideItselfForThisProcessAloneAndNeedsNoRuntimeFolder)
{
    const QString path = HomeFile("beside/Records.conf");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[values]\na=1\n");
    file.close();
    // No runtime folder: as root with another user's (sudo -E) the runtime folder and the home are
    // that user's, which root does not take; and the cache folder is a file.
    const QString home = HomeFile("beside-home");
    const QString runtime = HomeFile("beside-runtime");
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    if (::geteuid() == 0) {
        for (const QString& folder : {home, runtime}) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        }
    }
    // The cache home names the records file itself, a regular file, so no cache folder can be made
    // there.
    ScopedVariable cache("XDG_CACHE_HOME", path);
    ScopedVariable homeVariable("HOME", home);
    ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", runtime);
    // Precondition: no runtime folder is found, so any copy must be the change's own.
    ASSERT_EQ(UserRuntimeFolder(), QString());

    // Filled inside the callback, while the copy still exists, using lstat so that a link would
    // show as one.
    struct stat copy
    {
    };
    QString copyName;
    // The callback is handed QSettings opened on the copy, so its fileName is the copy's path.
    const int result = RecordsFile(path).Change(
        [&](QSettings& settings) {
            copyName = settings.fileName();
            ::lstat(QFile::encodeName(copyName).constData(), &copy);
            settings.setValue("values/b", "2");
            return 0;
        },
        false);
    EXPECT_EQ(result, 0);
    // The copy lay in the records file's own folder, was a regular file with mode exactly 0600 and
    // belonged to the effective user.
    EXPECT_EQ(QFileInfo(copyName).path(), QFileInfo(path).path());
    EXPECT_TRUE(S_ISREG(copy.st_mode));
    EXPECT_EQ(copy.st_mode & 07777, 0600u);
    EXPECT_EQ(copy.st_uid, ::geteuid());
    QSettings changed(path, QSettings::IniFormat);
    EXPECT_EQ(changed.value("values/a"), "1");
    EXPECT_EQ(changed.value("values/b"), "2");
    // The copy is gone; nothing was made in the home or the runtime folder.
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // Only the records file is left in its folder: the copy has replaced it or been removed.
    EXPECT_EQ(entries(QFileInfo(path).path()), QStringList({"Records.conf"}));
    EXPECT_EQ(entries(home), QStringList());
    EXPECT_EQ(entries(runtime), QStringList());
}

// The id of a process of this host that has ended (and been waited for).
pid_t EndedProcess()
{
    // The child exits at once and waitpid reaps it, so the returned id names no process, not even
    // a zombie, unless the system hands it out again.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    EXPECT_GT(child, 0);
    EXPECT_EQ(::waitpid(child, nullptr, 0), child);
    return child;
}

// A process of this host that runs until the object ends: it waits for the end of a pipe that
// only this object holds open.
class LiveProcess
{
public:
    // The pipe is close-on-exec, so programs started later through exec do not inherit the write
    // end and keep this child waiting.
    LiveProcess()
    {
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        id = ::fork();
        if (id == 0) {
            ::close(ends[1]);
            char byte;
            // The child blocks in read until end of file, which comes only when every write end is
            // closed; a read cut short by a signal is retried.
            while (::read(ends[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        EXPECT_GT(id, 0);
        ::close(ends[0]);
    }
    // Closing this object's write end ends the child's read; waitpid then reaps it, so no zombie
    // stays behind.
    ~LiveProcess()
    {
        ::close(ends[1]);
        EXPECT_EQ(::waitpid(id, nullptr, 0), id);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;

    pid_t Id() const { return id; }

private:
    // ends[0] is the read end and ends[1] the write end; both are -1 until pipe2 fills them.
    int ends[2] {-1, -1};
    pid_t id = -1;
};

// Builds the hidden name a change gives its copy from a process id, a number and an
// eight-character random part; process 1234 with number 0 and the default part gives a name ending
// in "-1234-0-0123abcd.conf".
QString CopyName(pid_t process, int number, const QString& random = "0123abcd")
{
    return QString(".velarix-records-%1-%2-%3.conf").arg(process).arg(number).arg(random);
}

TEST(RecordsFile, AChangeRemovesOnlyTheCopiesThatChangesOfEndedProcessesLeftBesideTheFile)
{
    const QString folder = HomeFile("leftovers");
    const QString path = folder + "/Records.conf";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile records(path);
    ASSERT_TRUE(records.open(QIODevice::WriteOnly));
    records.write("[values]\na=1\n");
    records.close();
    // A file that a link named as a copy leads to, which must stay as it is.
    const QString target = HomeFile("leftovers-target");
    QFile targetFile(target);
    ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
    targetFile.write("kept");
    targetFile.close();
    const pid_t ended = EndedProcess();
    // Kept alive until the end of the test, so its copy's process is running when the change
    // looks.
    const LiveProcess live;

    enum class Kind
    {
        File,
        Link,
        Fifo,
        Folder,
        OtherUsersFile,
    };
    // removed is true only for regular files whose names match the copy pattern exactly, or that
    // pattern plus ".lock", and whose process has ended; every other case changes one of these.
    const struct
    {
        const char* what;
        QString name;
        Kind kind;
        bool removed;
    } cases[] = {
        {"an ended process's copy", CopyName(ended, 0), Kind::File, true},
        {"another copy of the ended process", CopyName(ended, 4711, "ffffffff"), Kind::File, true},
        {"the lock of an ended process's copy", CopyName(ended, 10) + ".lock", Kind::File, true},
        {"a copy of this process", CopyName(::getpid(), 999999), Kind::File, false},
        {"a copy of a live process", CopyName(live.Id(), 0), Kind::File, false},
        // Alive, and for an ordinary user one that cannot be signalled, so not told to have ended.
        {"a copy of process 1", CopyName(1, 0), Kind::File, false},
        {"a link named as an ended process's copy", CopyName(ended, 1), Kind::Link, false},
        {"a FIFO named as an ended process's copy", CopyName(ended, 2), Kind::Fifo, false},
        {"a folder named as an ended process's copy", CopyName(ended, 3), Kind::Folder, false},
        {"another user's file named as an ended process's copy", CopyName(ended, 4), Kind::OtherUsersFile, false},
        {"without the leading dot", CopyName(ended, 5).mid(1), Kind::File, false},
        {"with more after the name", CopyName(ended, 6) + '~', Kind::File, false},
        {"with an upper-case random part", CopyName(ended, 7, "0123ABCD"), Kind::File, false},
        {"with a random part of seven digits", CopyName(ended, 8, "123abcd"), Kind::File, false},
        {"with a leading zero in the process id", QString(".velarix-records-0%1-9-0123abcd.conf").arg(ended),
         Kind::File, false},
        {"with a word for the copy number", QString(".velarix-records-%1-x-0123abcd.conf").arg(ended), Kind::File,
         false},
    };
    // Encodes a name in the folder for the POSIX calls below.
    const auto at = [&folder](const QString& name) { return QFile::encodeName(folder + '/' + name); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.kind) {
        case Kind::File:
        // Both kinds start as regular files holding valid records; the other user's kind is given
        // away below.
        case Kind::OtherUsersFile: {
            QFile copy(folder + '/' + c.name);
            ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write("[values]\na=1\n");
            break;
        }
        case Kind::Link:
            ASSERT_TRUE(QFile::link(target, folder + '/' + c.name));
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(at(c.name).constData(), 0600), 0);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir(folder).mkdir(c.name));
            break;
        }
        // Only root can change the owner; for an ordinary user this case stays this user's file
        // and is skipped in the checks.
        if (c.kind == Kind::OtherUsersFile && ::geteuid() == 0) {
            ASSERT_EQ(::chown(at(c.name).constData(), 65534, 65534), 0);
        }
    }

    // One change of the records file beside the leftovers sets off the cleanup.
    EXPECT_EQ(RecordsFile(path).Change(
                  [](QSettings& settings) {
                      settings.setValue("values/b", "2");
                      return 0;
                  },
                  false),
              0);

    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("values/b"), "2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Another user's file is such a file only where this process may give it away.
        if (c.kind == Kind::OtherUsersFile && ::geteuid() != 0)
            continue;
        // lstat checks the name itself, so a link counts as present whatever its target.
        struct stat status
        {
        };
        const bool there = ::lstat(at(c.name).constData(), &status) == 0;
        EXPECT_EQ(there, !c.removed);
    }
    // The link's target was neither removed nor rewritten.
    ASSERT_TRUE(targetFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(targetFile.readAll(), "kept");
}

// A folder that this user may write and pass but not list: the change is made, and that the
// leftovers cannot be looked for is said once.
TEST(RecordsFile, AChangeIsMadeWhereItsFolderCannotBeLookedThroughForLeftovers)
{
    velarix::test::RunUnprivileged([](const QString& home) {
        const QString folder = home + "/unlisted";
        const QString path = folder + "/Records.conf";
        QSettings(path, QSettings::IniFormat).setValue("values/a", "1");
        // Write and search without read: the records file can be opened by name and a copy made
        // beside it, but the folder cannot be listed.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0300), 0);
        testing::internal::CaptureStderr();
        const int result = RecordsFile(path).Change(
            [](QSettings& settings) {
                settings.setValue("values/b", "2");
                return 0;
            },
            false);
        const std::string errors = testing::internal::GetCapturedStderr();
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("values/b"), "2");
        const std::string said = "Copies of records left by ended processes in " +
                                 QFile::encodeName(folder).toStdString() + " cannot all be removed: ";
        // The message must appear, and a search from just after where it starts must not find it
        // again, so it was said exactly once.
        const std::size_t first = errors.find(said);
        EXPECT_NE(first, std::string::npos) << errors;
        EXPECT_EQ(errors.find(said, first + 1), std::string::npos) << errors;
    });
}

} // namespace

// Root with another user's environment: records in a folder that another user controls, or that
// others may write, are neither read nor changed, whatever stands at their name, and nothing is
// made there.
TEST(RecordsFile, AsRootRecordsWhereAnotherUserCouldPutSomethingElseAreNeitherReadNorChanged)
{
    // Giving folders to other users needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString roots = HomeFile("roots-only.conf");
    QFile target(roots);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("[values]\na=secret\n");
    target.close();
    // The root-only file that a link in each folder points to; it must stay unread and unchanged.
    ASSERT_EQ(::chmod(QFile::encodeName(roots).constData(), 0600), 0);
    const struct
    {
        const char* name;
        uid_t owner;
        mode_t mode;
    } cases[] = {
        {"a folder of another user's", 65534, 0755},
        {"a folder of root's that its group may write", 0, 0775},
        {"a folder of root's that anyone may write", 0, 0777},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is named from the owner and the octal mode: owner 0 with mode 0775 gives
        // "records-of-0-775".
        const QString folder = HomeFile(QString("records-of-%1-%2").arg(c.owner).arg(c.mode, 0, 8));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        const QString linked = folder + "/Velarix 3.conf";
        // A link at the records file's name that leads to root's file.
        ASSERT_TRUE(QFile::link(roots, linked));

        testing::internal::CaptureStderr();
        // Read gives no copy at all, rather than the values of the linked file.
        EXPECT_EQ(RecordsFile(linked).Read(), nullptr);
        EXPECT_EQ(RecordsFile(linked).Change(
                      [](QSettings& settings) {
                          settings.setValue("values/b", "2");
                          return 0;
                      },
                      true),
                  5);
        const std::string errors = testing::internal::GetCapturedStderr();
        // The message names the refused folder.
        EXPECT_NE(errors.find(QFile::encodeName(folder).toStdString()), std::string::npos) << errors;
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), "[values]\na=secret\n");
        target.close();
        // Only the link is there: no copy, lock or other file was made.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList {"Velarix 3.conf"});
    }
}
