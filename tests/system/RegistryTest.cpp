/*
 * Tests the registry emulation, which maps a key such as Software\Org\Name\group to the ini file
 * Org/Name.conf under a user or machine base, with the rest of the key as a QSettings group.
 * Writes, reads, enumeration and deletion are checked for round trips, refusals and result codes:
 * 0 for success, 2 for a missing value, key or file, and 5 for a file that cannot be reached or
 * locked. Several tests run the system probe as a separate process that writes or holds a lock, so
 * two processes contend for one file. ReplaceKeepingSizeAndTime, TypeOf and StartLockHolder
 * prepare those files and locks.
 */
#include "system/Registry.h"
#include "system/RecordsFile.h"
#include "system/UserRuntimeFolder.h"
#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/NoFreeDescriptors.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"
#include "tests/system/LockFileKinds.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSettings>
#include <QSize>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// The user records base below the test home; user records files appear under it as Org/Name.conf.
QString UserBase()
{
    return velarix::test::HomeFile("config-home");
}

QString MachineBase()
{
    // The machine records base below the test home, where machine writes land unless the system
    // config variable points elsewhere.
    return velarix::test::HomeFile("config-dirs");
}

// Replaces the file whole, as another program's write does, with the same contents but `from`
// turned into `to` (of the same length), and gives the new file the old one's time: a reader that
// trusts size and time to tell versions apart takes it for the old one.
void ReplaceKeepingSizeAndTime(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray contents = old.readAll();
    ASSERT_TRUE(contents.contains(from));
    const QDateTime time = QFileInfo(path).lastModified();
    QFile replacement(path + ".new");
    ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
    // The written size equals the old size only because from and to have the same length.
    ASSERT_EQ(replacement.write(QByteArray(contents).replace(from, to)), contents.size());
    ASSERT_TRUE(replacement.flush());
    // The time is set before the rename, so the new file carries the old modification time from
    // the moment it takes the path.
    ASSERT_TRUE(replacement.setFileTime(time, QFileDevice::FileModificationTime));
    replacement.close();
    // rename puts the new file, with a new inode, at the path in one step.
    ASSERT_EQ(std::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
}

QByteArray ContentsOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, whether missing or not, reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes an empty regular file, in whose place no folder can be made nor below which.
QString MakeRegularFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
}

mode_t TypeOf(const QString& path)
{
    struct stat status
    {
    };
    // Only the file type bits are kept, from lstat so that a link reports as a link; 0 means
    // nothing is at the path.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A probe that holds the lock file that QSettings takes for a records file, from when it has said
// so until it is told to end.
std::unique_ptr<QProcess> StartLockHolder(const QString& lockFile)
{
    auto holder = std::make_unique<QProcess>();
    // The probe's "hold" command takes the lock and prints "held"; waiting for that line means the
    // lock is in place when this returns.
    holder->start(VELARIX_SYSTEM_PROBE, {"hold", lockFile});
    EXPECT_TRUE(velarix::test::WaitUntil([&] { return holder->canReadLine(); }));
    EXPECT_EQ(holder->readLine().trimmed(), "held");
    return holder;
}

TEST(Registry, StringsRoundTripUnderEitherRoot)
{
    struct Case
    {
        QString name;
        QString text;
    };
    const Case cases[] = {
        {"StandalonePath64", "/opt/Quillmark/Velarix 3"},
        {"With Blanks", "  leading and trailing  "},
        {"Größe 名前", "Ünïcödé テキスト"},
        {"a=b;c[d]%41", "comma, semicolon; \"quotes\" = sign"},
        {"General", "@Variant(not a variant)"},
        {"Lines", "first\nsecond\ttab"},
        {"Empty", ""},
    };
    // Each case is written and read back under both roots, including characters that ini files
    // quote or escape, and an empty value.
    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        for (const Case& c : cases) {
            EXPECT_EQ(WriteRegistryString("Software\\Quillmark\\RoundTrip\\some key", c.name, root, c.text), 0);
            EXPECT_EQ(ReadRegistryValue(root, "Software\\Quillmark\\RoundTrip\\some key", c.name), c.text)
                << c.name.toStdString();
        }
    }
}

TEST(Registry, UserAndMachineFilesStayApartAndSoftwareMatchesAnyCase)
{
    // The same key and name under both roots, with SOFTWARE in capitals for the machine write.
    ASSERT_EQ(WriteRegistryString("Software\\Quillmark\\Installer", "Plugins64", RegistryRoot::CurrentUser, "user"), 0);
    ASSERT_EQ(WriteMachineString("SOFTWARE\\Quillmark\\Installer", "Plugins64", "machine"), 0);
    EXPECT_TRUE(QFileInfo::exists(UserBase() + "/Quillmark/Installer.conf"));
    EXPECT_TRUE(QFileInfo::exists(MachineBase() + "/Quillmark/Installer.conf"));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, "SOFTWARE\\Quillmark\\Installer", "Plugins64"), "user");
    // A trailing backslash and a lower-case first part still name the same machine value.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::LocalMachine, "software\\Quillmark\\Installer\\", "Plugins64"),
              "machine");
    // Only the first part of the key is read without regard to case.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, "Software\\quillmark\\Installer", "Plugins64"), "");
}

TEST(Registry, UserKeyOfTheProductIsTheProgramsSettingsFile)
{
    // A key of just three parts writes at the top level of the file, which the default QSettings
    // reads without a group.
    ASSERT_EQ(WriteRegistryString("Software\\Quillmark\\Velarix 3", "Shared", RegistryRoot::CurrentUser, "value"), 0);
    ASSERT_EQ(WriteRegistryString("Software\\Quillmark\\Velarix 3\\installation", "StandalonePath64",
                                  RegistryRoot::CurrentUser, "/opt/Quillmark/Velarix 3"),
              0);
    QSettings programSettings; // organisation "Quillmark", application "Velarix 3"
    EXPECT_EQ(programSettings.value("Shared").toString(), "value");
    EXPECT_EQ(programSettings.value("installation/StandalonePath64").toString(), "/opt/Quillmark/Velarix 3");
}

TEST(Registry, EnumeratesValuesAndUserSubkeys)
{
    const QString key = "Software\\Quillmark\\Enumerate\\installation";
    for (const char* name : {"b", "a", "C"})
        ASSERT_EQ(WriteRegistryString(key, name, RegistryRoot::CurrentUser, "x"), 0);
    for (const char* host : {"Photoshop CS6 64-bit", "Custom"})
        ASSERT_EQ(WriteRegistryString(key + "\\hosts\\" + host, "PluginPath", RegistryRoot::CurrentUser, "/p"), 0);
    ASSERT_EQ(WriteMachineString(key, "machine only", "x"), 0);

    // Names come back sorted by character code, so upper case comes first: "C" before "a" and "b".
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key), QStringList({"C", "a", "b"}));
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::LocalMachine, key), QStringList({"machine only"}));
    // Only the first level below the key is listed, once for each subkey name.
    EXPECT_EQ(EnumerateUserSubkeys(key), QStringList({"hosts"}));
    EXPECT_EQ(EnumerateUserSubkeys(key + "\\hosts"), QStringList({"Custom", "Photoshop CS6 64-bit"}));
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key + "\\hosts\\Custom"), QStringList({"PluginPath"}));
    // A missing subkey or a missing file gives an empty list, not an empty optional.
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key + "\\missing"), QStringList());
    EXPECT_EQ(EnumerateUserSubkeys("Software\\Quillmark\\No Such File"), QStringList());
}

TEST(Registry, RefusesValueNamesAndKeysItCannotStore)
{
    // Names with a slash or backslash, an empty name, a key that names no group of a file, and
    // keys not under Software.
    const struct
    {
        QString key;
        QString name;
    } cases[] = {
        {"Software\\Quillmark\\Refused", "a/b"},   {"Software\\Quillmark\\Refused", "a\\b"},
        {"Software\\Quillmark\\Refused", ""},      {"Software\\Quillmark", "name"},
        {"Quillmark\\Velarix 3\\Refused", "name"}, {"SYSTEM\\CurrentControlSet\\Control", "name"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(WriteRegistryString(c.key, c.name, RegistryRoot::CurrentUser, "x"), 0) << c.key.toStdString();
        // A refused key reads as an empty string.
        EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, c.key, c.name), "");
    }
    // No refused write left a file behind.
    EXPECT_FALSE(QFileInfo::exists(UserBase() + "/Quillmark/Refused.conf"));
}

TEST(Registry, DeleteValueLeavesTheSubkeyOfItsName)
{
    const QString key = "Software\\Quillmark\\Shared Components\\Plylatch 3";
    ASSERT_EQ(WriteRegistryString(key, "Velarix 3", RegistryRoot::CurrentUser, "/plugins/a.8li"), 0);
    ASSERT_EQ(WriteRegistryString(key, "Other", RegistryRoot::CurrentUser, "/plugins/b.8li"), 0);
    ASSERT_EQ(WriteRegistryString(key + "\\Velarix 3", "Host", RegistryRoot::CurrentUser, "/plugins/c.8li"), 0);

    // Deleting the value leaves the subkey of the same name, since values and subkeys are kept
    // apart.
    EXPECT_EQ(DeleteRegistryValue(key, "Velarix 3", RegistryRoot::CurrentUser), 0);
    // 2 for an absent value and for an absent file; the delete does not make the absent file.
    EXPECT_EQ(DeleteRegistryValue(key, "missing", RegistryRoot::CurrentUser), 2);
    EXPECT_EQ(DeleteRegistryValue("Software\\Quillmark\\No Such File", "x", RegistryRoot::CurrentUser), 2);

    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key), QStringList({"Other"}));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key + "\\Velarix 3", "Host"), "/plugins/c.8li");
    EXPECT_FALSE(QFileInfo::exists(UserBase() + "/Quillmark/No Such File.conf"));
}

TEST(Registry, DeleteTreeRemovesASubkeyOrEmptiesTheKey)
{
    const QString key = "Software\\Quillmark\\Tree\\installation";
    const auto fill = [&] {
        ASSERT_EQ(WriteRegistryString(key, "hosts", RegistryRoot::CurrentUser, "value named like the subkey"), 0);
        ASSERT_EQ(WriteRegistryString(key, "StandalonePath64", RegistryRoot::CurrentUser, "/opt/q"), 0);
        ASSERT_EQ(WriteRegistryString(key + "\\hosts\\A", "PluginPath", RegistryRoot::CurrentUser, "/a"), 0);
        ASSERT_EQ(WriteRegistryString(key + "\\hosts\\A\\deeper", "x", RegistryRoot::CurrentUser, "/x"), 0);
        ASSERT_EQ(WriteRegistryString(key + "\\hosts\\B", "PluginPath", RegistryRoot::CurrentUser, "/b"), 0);
        ASSERT_EQ(WriteRegistryString("Software\\Quillmark\\Tree", "beside", RegistryRoot::CurrentUser, "y"), 0);
    };
    const auto read = [](const QString& k, const QString& name) {
        return ReadRegistryValue(RegistryRoot::CurrentUser, k, name);
    };

    fill();
    // Deleting subkey A also removes the deeper key below it.
    EXPECT_EQ(DeleteRegistryTree(key + "\\hosts", "A", RegistryRoot::CurrentUser), 0);
    EXPECT_EQ(EnumerateUserSubkeys(key + "\\hosts"), QStringList({"B"}));
    EXPECT_EQ(read(key + "\\hosts\\A\\deeper", "x"), "");

    // Deleting the hosts subkey leaves the value named hosts in the key itself.
    EXPECT_EQ(DeleteRegistryTree(key, "hosts", RegistryRoot::CurrentUser), 0);
    EXPECT_EQ(EnumerateUserSubkeys(key), QStringList());
    EXPECT_EQ(read(key, "hosts"), "value named like the subkey");
    EXPECT_EQ(read(key, "StandalonePath64"), "/opt/q");

    fill();
    // An empty subkey name empties the key of values and subkeys, while a value of the parent key
    // stays.
    EXPECT_EQ(DeleteRegistryTree(key, "", RegistryRoot::CurrentUser), 0);
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key), QStringList());
    EXPECT_EQ(EnumerateUserSubkeys(key), QStringList());
    EXPECT_EQ(read("Software\\Quillmark\\Tree", "beside"), "y");

    // The emptied key reads as missing, like a subkey that never was.
    EXPECT_EQ(DeleteRegistryTree(key, "", RegistryRoot::CurrentUser), 2);
    // A subkey that never existed gives 2, as does a missing file.
    EXPECT_EQ(DeleteRegistryTree("Software\\Quillmark\\Tree", "never", RegistryRoot::CurrentUser), 2);
    EXPECT_EQ(DeleteRegistryTree("Software\\Quillmark\\No Such File", "", RegistryRoot::CurrentUser), 2);
    // A key that stops at the organisation level names no file, and the tree delete gives 87
    // rather than 2.
    EXPECT_EQ(DeleteRegistryTree("Software\\Quillmark", "", RegistryRoot::CurrentUser), 87);
}

TEST(Registry, MachineFileBelowAnOrdinaryFileCannotBeWritten)
{
    const QString blocker = velarix::test::HomeFile("machine-blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The system config variable points below a regular file, so no folder for the machine records
    // can be made.
    ScopedEnvironment dirs("QUILLMARK_SYSTEM_CONFIG_DIR", (blocker + "/xdg").toLocal8Bit());
    // The write fails with 5, and a read afterwards gives an empty string.
    EXPECT_EQ(WriteMachineString("Software\\Quillmark\\Shared Components\\Sortwick", "Velarix 3", "/opt"), 5);
    EXPECT_EQ(
        ReadRegistryValue(RegistryRoot::LocalMachine, "Software\\Quillmark\\Shared Components\\Sortwick", "Velarix 3"),
        "");
}

// The machine records are the system's, whatever the session's list of configuration folders says.
TEST(Registry, MachineBaseIsTheSystemConfigFolderWhateverTheListSays)
{
    const QString listed = velarix::test::HomeFile("config-listed");
    const QString system = velarix::test::HomeFile("config-system");
    // The listed folders include a relative one, another folder and the default machine base; none
    // of them gets the file, only the folder of the system config variable.
    ScopedEnvironment dirs("XDG_CONFIG_DIRS", ("relative:" + listed + ":" + MachineBase()).toLocal8Bit());
    ScopedEnvironment systemConfig("QUILLMARK_SYSTEM_CONFIG_DIR", system.toLocal8Bit());
    ASSERT_EQ(WriteMachineString("Software\\Quillmark\\Base", "name", "text"), 0);
    EXPECT_TRUE(QFileInfo::exists(system + "/Quillmark/Base.conf"));
    EXPECT_FALSE(QFileInfo::exists(listed + "/Quillmark/Base.conf"));
    EXPECT_FALSE(QFileInfo::exists(MachineBase() + "/Quillmark/Base.conf"));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::LocalMachine, "Software\\Quillmark\\Base", "name"), "text");
}

TEST(Registry, ConcurrentWritersLoseNothing)
{
    const QString key = "Software\\Quillmark\\Concurrent\\values";
    const int count = 60;
    // Two probe processes write 60 values each to the same file at the same time.
    QProcess writers[2];
    const char* prefixes[] = {"first", "second"};
    for (int i = 0; i < 2; ++i)
        writers[i].start(VELARIX_SYSTEM_PROBE, {"write", key, prefixes[i], QString::number(count)});
    for (QProcess& writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(60000));
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0);
    }
    QSettings file(UserBase() + "/Quillmark/Concurrent.conf", QSettings::IniFormat);
    EXPECT_EQ(file.status(), QSettings::NoError);
    // All 120 names are there, so neither writer's read, change and write overwrote the other's
    // values.
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key).value_or(QStringList()).size(), 2 * count);
    for (const char* prefix : prefixes) {
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, prefix + QString::number(i)),
                      QString(prefix) + " text " + QString::number(i));
        }
    }
}

TEST(Registry, ReadsAndWritesTakeTheFileAsItIsNowWhateverItsSizeAndTime)
{
    const QString key = "Software\\Quillmark\\Replaced\\values";
    const QString path = UserBase() + "/Quillmark/Replaced.conf";
    ASSERT_EQ(WriteRegistryString(key, "a", RegistryRoot::CurrentUser, "1"), 0);
    ASSERT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a"), "1");

    // Same size and time but new contents: the read must see 2, so it cannot rely on a size and
    // time it saw before.
    ReplaceKeepingSizeAndTime(path, "a=1", "a=2");
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a"), "2");
    ReplaceKeepingSizeAndTime(path, "a=2", "a=3");
    // The write starts from the replaced file, so a=3 survives next to b.
    ASSERT_EQ(WriteRegistryString(key, "b", RegistryRoot::CurrentUser, "x"), 0);
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a"), "3");
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "b"), "x");
}

TEST(Registry, AChangeWaitsForTheFilesLockAndReadsTheFileOnlyThen)
{
    const QString key = "Software\\Quillmark\\Locked\\values";
    const QString path = UserBase() + "/Quillmark/Locked.conf";
    ASSERT_EQ(WriteRegistryString(key, "first", RegistryRoot::CurrentUser, "1"), 0);
    // The lock that QSettings takes for the file: the program's own writes hold the same one.
    QLockFile lock(path + ".lock");
    ASSERT_TRUE(lock.lock());
    QProcess writer;
    writer.start(VELARIX_SYSTEM_PROBE, {"write", key, "probe", "1"});
    ASSERT_TRUE(writer.waitForStarted(60000));
    // The writer is still running a second later, so it is waiting on the lock.
    EXPECT_FALSE(writer.waitForFinished(1000)) << "wrote while the lock was held";

    // The file is replaced while the writer waits; had the writer read it before getting the lock,
    // its write would put back first=1.
    ReplaceKeepingSizeAndTime(path, "first=1", "first=2");
    lock.unlock();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0);
    // first=2 survives and the probe's value is added.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "first"), "2");
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "probe0"), "probe text 0");
}

TEST(Registry, ReadsAndWritesNeedNoTemporaryFolder)
{
    const QString file = MakeRegularFile(velarix::test::HomeFile("tmp-file"));
    const struct
    {
        const char* what;
        QString folder;
    } cases[] = {
        {"a missing folder", velarix::test::HomeFile("no-such-tmp")},
        {"a file in the folder's place", file},
        {"a path below a file", file + "/tmp"},
    };
    for (const auto& c : cases) {
        // TMPDIR names a missing folder, a file, and a path below a file in turn; writes, reads
        // and deletes with awkward names and values must still work.
        ScopedEnvironment temporary("TMPDIR", QFile::encodeName(c.folder));
        const QString key = QStringLiteral("Software\\Quillmark\\No Temporary\\%1").arg(c.what);
        EXPECT_EQ(WriteRegistryString(key, "a=b;c[d]", RegistryRoot::CurrentUser, "\"quoted\", and; more"), 0)
            << c.what;
        EXPECT_EQ(WriteRegistryString(key + "\\sub", "Größe", RegistryRoot::CurrentUser, "@Variant(text)"), 0);
        EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a=b;c[d]"), "\"quoted\", and; more") << c.what;
        EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key + "\\sub", "Größe"), "@Variant(text)");
        EXPECT_EQ(EnumerateUserSubkeys(key), QStringList({"sub"}));
        EXPECT_EQ(DeleteRegistryTree(key, "sub", RegistryRoot::CurrentUser), 0);
        EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key), QStringList({"a=b;c[d]"}));
    }
}

TEST(RecordsFile, ReadsGiveQSettingsOwnValuesWhereNoFolderCanBeWritten)
{
    const QString path = velarix::test::HomeFile("records/Written by QSettings.conf");
    const QList<std::pair<QString, QVariant>> values = {
        {"plain", QString("text")},
        {"With Blanks", QString("  leading and trailing  ")},
        {"a=b;c[d]%41 \"x\"", QString("comma, semicolon; \"quotes\" = sign\\")},
        {"Größe 名前", QString("Ünïcödé テキスト")},
        {"lines", QString("first\nsecond\ttab\r")},
        {"at sign", QString("@Variant(not a variant)")},
        {"empty", QString("")},
        {"list", QStringList({"one", "two, three", ""})},
        {"bytes", QByteArray("\0\x01\xff binary", 10)},
        {"size", QSize(3, 4)},
        {"rect", QRect(1, 2, 3, 4)},
        {"point", QPoint(-5, 6)},
        {"date", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123), Qt::UTC)},
        {"map", QVariantMap({{"k", 1.5}, {"l", QStringList({"x"})}})},
        {"General/in a group named General", QString("g")},
        {"deep/er/key", QString("d")},
        {"number", QString("17")},
    };
    {
        QSettings writer(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            writer.setValue(key, value);
        // A number is written as its text, which reads back as a string.
        writer.setValue("number", 17);
    }
    const QByteArray written = ContentsOf(path);
    ASSERT_FALSE(written.isEmpty());

    // One regular file serves as TMPDIR and as cache home, and the runtime variable is unset, so
    // no folder can take a copy.
    const QByteArray file = QFile::encodeName(MakeRegularFile(velarix::test::HomeFile("no-folder")));
    ScopedEnvironment temporary("TMPDIR", file);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment cache("XDG_CACHE_HOME", file);
    ASSERT_EQ(UserRuntimeFolder(), QString());

    const RecordsFile records(path);
    // Read still gives a copy, whose QSettings holds the values as QSettings wrote them.
    const std::unique_ptr<RecordsCopy> copy = records.Read();
    ASSERT_TRUE(copy);
    QStringList keys;
    for (const auto& [key, value] : values) {
        // Each value, whatever its type, compares equal as a QVariant.
        EXPECT_EQ(copy->Settings().value(key), value) << key.toStdString();
        keys.append(key);
    }
    keys.sort();
    QStringList readKeys = copy->Settings().allKeys();
    readKeys.sort();
    // No extra keys appear and none are missing.
    EXPECT_EQ(readKeys, keys);

    // A change needs no folder of its own: its copy lies beside the file and is gone afterwards.
    const auto change = [](QSettings& settings) {
        settings.setValue("plain", "changed");
        return 0;
    };
    EXPECT_EQ(records.Change(change, false), 0);
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("plain"), "changed");
    // A value stored as bytes keeps its bytes through the change.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("bytes"), QByteArray("\0\x01\xff binary", 10));
    // The copy made beside the file is gone afterwards.
    EXPECT_EQ(
        QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList({"Written by QSettings.conf"}));
}

TEST(Registry, AChangeTakesOverOnlyALockNoLiveHolderCanHaveAndEndsWith5WhenItCannotHaveTheLock)
{
    using velarix::test::LockFileKind;
    enum class Obstacle
    {
        DanglingLink,
        Folder,
        Fifo,
        LiveHolder,
        LiveProcessWithoutNativeLock,
        EndedHolder,
        EndedHolderRemovedByAnother,
        EndedHolderWithFifoAtRemoversLock,
        OldLockFile,
        FreshLockFile,
    };
    // expected is 0 where the change may take over the lock and write, and 5 where it must give up
    // and leave file and lock alone; kind is used only by the lock-file obstacles.
    const struct
    {
        const char* what;
        Obstacle obstacle;
        int expected;
        LockFileKind kind = LockFileKind::Empty;
    } cases[] = {
        {"a dangling link", Obstacle::DanglingLink, 5},
        {"a folder", Obstacle::Folder, 5},
        {"a FIFO", Obstacle::Fifo, 5},
        {"a live holder's lock, long past QSettings' stale time", Obstacle::LiveHolder, 5},
        // As where the file system has no native locks: only the holder's process tells.
        {"a lock naming a live process without its native lock, long past the stale time",
         Obstacle::LiveProcessWithoutNativeLock, 5},
        {"the lock of a holder that has ended", Obstacle::EndedHolder, 0},
        // One remover at a time: another process holds the removers' lock the whole wait long.
        {"the lock of a holder that has ended, which another process is removing",
         Obstacle::EndedHolderRemovedByAnother, 5},
        // QLockFile opens the removers' lock beside a lock it finds stale.
        {"the lock of a holder that has ended, with a FIFO at the removers' lock",
         Obstacle::EndedHolderWithFifoAtRemoversLock, 5},
        // A lock whose holder cannot be told gives way once it is old, never while a holder may
        // still be writing it.
        {"an old empty lock", Obstacle::OldLockFile, 0, LockFileKind::Empty},
        {"a fresh empty lock", Obstacle::FreshLockFile, 5, LockFileKind::Empty},
        {"an old garbage lock", Obstacle::OldLockFile, 0, LockFileKind::Garbage},
        {"a fresh garbage lock", Obstacle::FreshLockFile, 5, LockFileKind::Garbage},
        {"an old lock of another host", Obstacle::OldLockFile, 0, LockFileKind::OtherHost},
        {"a fresh lock of another host", Obstacle::FreshLockFile, 5, LockFileKind::OtherHost},
    };
    struct Row
    {
        QString key;
        QString path;
        QString lock;
        QByteArray before;
        mode_t lockType = 0;
        qint64 holderPid = 0;
        std::unique_ptr<QProcess> holder;
        std::unique_ptr<QLockFile> removers;
        QProcess writer;
    };
    // A fixed time far in the past, well beyond QSettings' stale time.
    const utimbuf longAgo {946684800, 946684800};
    // Every row's writer waits at the same time, so the table takes one lock wait in all.
    std::vector<Row> rows(std::size(cases));
    // All writers are started in this loop and checked in the next, so their lock waits overlap.
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        row.key = QStringLiteral("Software\\Quillmark\\Lock %1\\values").arg(i);
        row.path = UserBase() + QStringLiteral("/Quillmark/Lock %1.conf").arg(i);
        row.lock = row.path + ".lock";
        // The file exists with a value, and its bytes are kept to show that a failed change left
        // it alone.
        ASSERT_EQ(WriteRegistryString(row.key, "before", RegistryRoot::CurrentUser, "1"), 0);
        row.before = ContentsOf(row.path);
        const QByteArray lock = QFile::encodeName(row.lock);
        switch (cases[i].obstacle) {
        case Obstacle::DanglingLink:
            // A link to a path that does not exist; following it to create the lock would make
            // that path.
            ASSERT_EQ(::symlink(QFile::encodeName(row.path + ".nowhere").constData(), lock.constData()), 0);
            break;
        case Obstacle::Folder:
            ASSERT_TRUE(QDir().mkdir(row.lock));
            break;
        case Obstacle::Fifo:
            ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0);
            break;
        case Obstacle::LiveHolder:
            // A probe holds the lock, including its native lock, and the file is then backdated.
            row.holder = StartLockHolder(row.lock);
            row.holderPid = row.holder->processId();
            ASSERT_EQ(::utime(lock.constData(), &longAgo), 0);
            break;
        case Obstacle::LiveProcessWithoutNativeLock: {
            // A copy of this process's lock file names this process but carries no lock.
            QLockFile own(row.lock + ".own");
            ASSERT_TRUE(own.tryLock(0));
            ASSERT_TRUE(QFile::copy(row.lock + ".own", row.lock));
            row.holderPid = QCoreApplication::applicationPid();
            ASSERT_EQ(::utime(lock.constData(), &longAgo), 0);
            break;
        }
        case Obstacle::EndedHolder:
        case Obstacle::EndedHolderRemovedByAnother:
        case Obstacle::EndedHolderWithFifoAtRemoversLock:
            // The probe takes the lock and is killed, so the lock file stays behind naming a
            // process that has ended.
            row.holder = StartLockHolder(row.lock);
            row.holder->kill();
            ASSERT_TRUE(row.holder->waitForFinished(velarix::test::WaitLimitMilliseconds));
            if (cases[i].obstacle == Obstacle::EndedHolderRemovedByAnother) {
                // This process holds the removers' lock beside the lock, so the writer cannot take
                // its turn to remove the stale lock.
                row.removers = std::make_unique<QLockFile>(row.lock + ".rmlock");
                ASSERT_TRUE(row.removers->tryLock(0));
            }
            if (cases[i].obstacle == Obstacle::EndedHolderWithFifoAtRemoversLock) {
                // A FIFO where QLockFile would open the removers' lock.
                ASSERT_EQ(::mkfifo(QFile::encodeName(row.lock + ".rmlock").constData(), 0600), 0);
            }
            break;
        case Obstacle::OldLockFile:
        case Obstacle::FreshLockFile:
            // Writes the chosen kind, backdated for old locks and dated now for fresh ones.
            velarix::test::WriteLockFile(row.lock, cases[i].kind, cases[i].obstacle == Obstacle::OldLockFile);
            break;
        }
        // The lock's file type before the change, compared afterwards to show that nothing
        // replaced it.
        row.lockType = TypeOf(row.lock);
        row.writer.start(VELARIX_SYSTEM_PROBE, {"write", row.key, "probe", "1"});
    }
    // Each writer may take the whole lock wait plus a margin.
    const int limit = std::chrono::milliseconds(RecordsFile::LockWait).count() + velarix::test::WaitLimitMilliseconds;
    for (size_t i = 0; i < rows.size(); ++i) {
        Row& row = rows[i];
        const char* what = cases[i].what;
        // A writer may have ended already, while events ran for a later row.
        const bool ended = row.writer.state() == QProcess::NotRunning || row.writer.waitForFinished(limit);
        EXPECT_TRUE(ended) << what << ": the change still waits";
        if (!ended)
            continue;
        EXPECT_EQ(row.writer.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(row.writer.exitCode(), cases[i].expected) << what;
        // A failed change leaves the records' bytes and the lock's type as they were.
        if (cases[i].expected != 0) {
            EXPECT_EQ(ContentsOf(row.path), row.before) << what;
            EXPECT_EQ(TypeOf(row.lock), row.lockType) << what << ": the lock's place changed";
        } else {
            EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, row.key, "probe0"), "probe text 0") << what;
        }
        // Where a live process held the lock or was named in it, the lock must still name that
        // process afterwards.
        if (row.holderPid != 0) {
            qint64 pid = 0;
            QString host;
            QString application;
            EXPECT_TRUE(QLockFile(row.lock).getLockInfo(&pid, &host, &application)) << what;
            EXPECT_EQ(pid, row.holderPid) << what << ": the live holder's lock was taken over";
        }
        if (row.holder) {
            // Closing the probe's input is its signal to let go of the lock and end.
            row.holder->closeWriteChannel();
            EXPECT_TRUE(row.holder->state() == QProcess::NotRunning ||
                        row.holder->waitForFinished(velarix::test::WaitLimitMilliseconds));
        }
    }
    // No step created the dangling link's target.
    EXPECT_FALSE(QFileInfo::exists(rows[0].path + ".nowhere")) << "the dangling link's target was made";
}

TEST(RecordsFile, AChangeNeverTakesOverALockItCannotOpenAndTest)
{
    const QString key = "Software\\Quillmark\\Untested\\values";
    const QString path = UserBase() + "/Quillmark/Untested.conf";
    const QString lock = path + ".lock";
    ASSERT_EQ(WriteRegistryString(key, "before", RegistryRoot::CurrentUser, "1"), 0);
    const QByteArray before = ContentsOf(path);
    // A real holder whose lock file is then dated an hour back, so age alone cannot allow a
    // takeover.
    const std::unique_ptr<QProcess> holder = StartLockHolder(lock);
    // Held for an hour: its age alone tells nothing.
    const utimbuf anHourAgo {::time(nullptr) - 3600, ::time(nullptr) - 3600};
    ASSERT_EQ(::utime(QFile::encodeName(lock).constData(), &anHourAgo), 0);
    // The lock's inode, to show later that the file was neither removed nor made again.
    struct stat held
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &held), 0);

    testing::internal::CaptureStderr();
    int result = 0;
    {
        // While outOfDescriptors lives, no descriptor can be opened, so the change cannot open the
        // lock to test its holder.
        const velarix::test::NoFreeDescriptors outOfDescriptors;
        result = RecordsFile(path).Change(
            [](QSettings& settings) {
                settings.setValue("after", "2");
                return 0;
            },
            false);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    // The change gives up with 5 and reports the lock's path with the EMFILE message.
    EXPECT_EQ(result, 5);
    EXPECT_NE(errors.find(QFile::encodeName(lock).constData()), std::string::npos) << errors;
    EXPECT_NE(errors.find(std::strerror(EMFILE)), std::string::npos) << errors;
    struct stat after
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(lock).constData(), &after), 0);
    // Same inode: the held lock stayed in place, and the records kept their bytes.
    EXPECT_EQ(after.st_ino, held.st_ino) << "the live holder's lock file was removed";
    EXPECT_EQ(ContentsOf(path), before);
    // Closing its input tells the probe to release the lock and end.
    holder->closeWriteChannel();
    EXPECT_TRUE(holder->waitForFinished(velarix::test::WaitLimitMilliseconds));
}

} // namespace
