#include "app/HandOver.h"
#include "app/ApplicationMain.h"
#include "app/HandOverSegment.h"
#include "app/PathListCodec.h"
#include "app/StandaloneHostAdapter.h"
#include "app/UserLockFile.h"
#include "app/UserRuntimeFile.h"
#include "app/Velarix3MainWindow.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NoFreeDescriptors.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The test process plays one copy of the program with its own window; the program itself,
// started as a separate process, plays the others. All share this process's runtime folder.
namespace {

QString WorkFolder()
{
    const QString folder = velarix::test::HomeFile("work");
    QDir().mkpath(folder);
    return folder;
}

std::unique_ptr<QProcess> StartProgram(const QStringList& arguments,
                                       QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(VELARIX_PROGRAM);
    process->setArguments(arguments);
    process->setWorkingDirectory(WorkFolder());
    process->setProcessChannelMode(channels);
    process->start();
    EXPECT_TRUE(process->waitForStarted(velarix::test::WaitLimitMilliseconds));
    return process;
}

// Runs a later copy to its end; its exit code.
int RunProgram(const QStringList& arguments)
{
    auto process = StartProgram(arguments);
    EXPECT_TRUE(process->waitForFinished(velarix::test::WaitLimitMilliseconds));
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1000;
}

bool SegmentExists()
{
    UserLockFile access(HandOverSegmentLockKey);
    return access.AcquireWithin(velarix::test::WaitLimitMilliseconds) &&
           HandOverSegment(HandOverKey).Find() == HandOverSegment::State::Present;
}

// Adds paths to the list waiting in the segment, as a later copy does.
bool AddWaitingFiles(const QStringList& paths)
{
    UserLockFile access(HandOverSegmentLockKey);
    HandOverSegment segment(HandOverKey);
    if (!access.AcquireWithin(velarix::test::WaitLimitMilliseconds))
        return false;
    const std::optional<QStringList> waiting = segment.ReadList();
    return waiting && segment.WriteList(*waiting + paths) == HandOverSegment::Written::Whole;
}

// Another process that holds the segment's lock (util-linux's flock) until LetGo, or until the
// wait limit has passed, so that a call that waits for the lock returns in any case.
class SegmentLockHolder
{
public:
    SegmentLockHolder()
    {
        const QString seconds = QString::number(velarix::test::WaitLimitMilliseconds / 1000);
        holder.start("flock", {"--exclusive", UserRuntimeFile(HandOverSegmentLockKey, ".lock"), "sh", "-c",
                               "echo held && exec timeout " + seconds + " head -n 1"});
        // Waits without running events, so that no collector's timer takes the lock meanwhile.
        while (!holder.canReadLine() && holder.waitForReadyRead(velarix::test::WaitLimitMilliseconds)) {
        }
        EXPECT_TRUE(holder.canReadLine()) << "the lock was not taken";
    }

    // Lets go of the lock; false when the wait limit had passed before.
    bool LetGo()
    {
        holder.write("\n");
        holder.closeWriteChannel();
        return holder.waitForFinished(velarix::test::WaitLimitMilliseconds) &&
               holder.exitStatus() == QProcess::NormalExit && holder.exitCode() == 0;
    }

private:
    QProcess holder;
};

class HandOverTest : public ::testing::Test
{
protected:
    HandOverTest()
        : window(&adapter)
    {
        RemoveSegmentLeftByKilledCopy();
        ConnectMainWindow(adapter, window);
        ConnectHandOver(handOver, window);
    }

    // A copy killed by an earlier test in this process leaves its segment behind, which a later
    // wait for a new copy's segment would find.
    static void RemoveSegmentLeftByKilledCopy()
    {
        UserLockFile access(HandOverSegmentLockKey);
        ASSERT_TRUE(access.AcquireWithin(velarix::test::WaitLimitMilliseconds));
        HandOverSegment(HandOverKey).Remove();
    }

    // This copy's hand-over with the files listed so far, as main starts it.
    bool StartHandOver() { return handOver.HandOverToRunningInstance(window.GetFileNames()); }

    bool WaitForList(int size)
    {
        return velarix::test::WaitUntil([&] { return window.GetFileNames().size() == size; });
    }

    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    Velarix3MainWindow window;
    HandOver handOver;
};

TEST_F(HandOverTest, LaterCopiesHandTheirFilesToTheCollectingCopyAndEnd)
{
    window.fileAdded("/photos/own.txt");
    ASSERT_FALSE(StartHandOver());
    ASSERT_TRUE(handOver.IsCollecting());

    EXPECT_EQ(RunProgram({"DSC_0002.JPG", "/photos/b.tif"}), 0);
    ASSERT_TRUE(WaitForList(3));
    EXPECT_EQ(RunProgram({}), 0);
    EXPECT_EQ(RunProgram({"c.tif"}), 0);
    ASSERT_TRUE(WaitForList(4));
    const QString work = WorkFolder();
    EXPECT_EQ(window.GetFileNames(),
              (QStringList {"/photos/own.txt", work + "/DSC_0002.JPG", "/photos/b.tif", work + "/c.tif"}));
}

TEST_F(HandOverTest, ListThatWouldOverflowTheSegmentIsDropped)
{
    ASSERT_FALSE(StartHandOver());
    // Eight names of 70,000 characters: over 1,120,000 bytes of UTF-16.
    QStringList huge;
    for (int i = 0; i < 8; ++i)
        huge << "/" + QString(70000, QChar('a' + i));
    EXPECT_EQ(RunProgram(huge), 0);
    EXPECT_EQ(RunProgram({"/photos/after.tif"}), 0);
    ASSERT_TRUE(WaitForList(1));
    // Ending the collection takes whatever still waits in the segment.
    handOver.End();
    EXPECT_EQ(window.GetFileNames(), QStringList {"/photos/after.tif"});
}

TEST_F(HandOverTest, CollectingEndsWhenARunStarts)
{
    window.fileAdded(velarix::test::HomeFile("unreadable.txt"));
    ASSERT_FALSE(StartHandOver());
    window.ColorFilmButton()->click();
    ASSERT_FALSE(handOver.HasSegment());

    // A copy started now finds nobody collecting: it collects for itself, shows its own window and
    // keeps running.
    auto copy = StartProgram({"/photos/late.tif"});
    ASSERT_TRUE(velarix::test::WaitUntil(SegmentExists));
    EXPECT_EQ(copy->state(), QProcess::Running);
    copy->kill();
    copy->waitForFinished(velarix::test::WaitLimitMilliseconds);
    EXPECT_EQ(window.GetFileNames().size(), 1);
}

// Copies look for the segment all the while first copies make it and remove it again: every first
// copy still makes its segment and collects, and no side waits for good.
TEST_F(HandOverTest, CopiesPollingForTheSegmentDoNotKeepTheFirstFromCollecting)
{
    std::atomic<bool> polling {true};
    std::thread laterCopy([&polling] {
        while (polling)
            SegmentExists();
    });
    constexpr int Starts = 200;
    int collecting = 0;
    for (int i = 0; i < Starts; ++i) {
        HandOver first;
        EXPECT_FALSE(first.HandOverToRunningInstance({}));
        collecting += first.IsCollecting() ? 1 : 0;
        first.End();
    }
    polling = false;
    laterCopy.join();
    EXPECT_EQ(collecting, Starts);
}

TEST_F(HandOverTest, CopyThatCrashedLeavesNoCollectorBehind)
{
    auto first = StartProgram({});
    ASSERT_TRUE(velarix::test::WaitUntil(SegmentExists));
    first->kill();
    first->waitForFinished(velarix::test::WaitLimitMilliseconds);
    EXPECT_TRUE(SegmentExists());

    window.fileAdded("/photos/mine.txt");
    EXPECT_FALSE(StartHandOver());
    EXPECT_TRUE(handOver.IsCollecting());
    EXPECT_EQ(RunProgram({"/photos/next.tif"}), 0);
    ASSERT_TRUE(WaitForList(2));
    EXPECT_EQ(window.GetFileNames(), (QStringList {"/photos/mine.txt", "/photos/next.tif"}));
}

// What stands at path, as far as a copy could change it: its kind, a link's target and what stands
// there, a folder's entries, a file's bytes.
std::string Snapshot(const QString& path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return "missing";
    if (S_ISLNK(status.st_mode)) {
        const QString target = QFileInfo(path).symLinkTarget();
        return "link to " + target.toStdString() + ": " + Snapshot(target);
    }
    if (S_ISFIFO(status.st_mode))
        return "fifo";
    if (S_ISDIR(status.st_mode))
        return "folder: " +
               QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(',').toStdString();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? "file: " + file.readAll().toHex().toStdString() : "unreadable";
}

// What a test puts in place of a file of the hand-over.
enum class Planted
{
    Fifo,
    LinkToAList,
    DanglingLink,
    Folder,
};

void Plant(Planted planted, const QString& path)
{
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    switch (planted) {
    case Planted::Fifo:
        ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
        break;
    case Planted::LinkToAList: {
        // A file elsewhere that holds paths, as the list would.
        const QString target = velarix::test::HomeFile("elsewhere.list");
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(EncodePathList({"/elsewhere/planted.jpg"}));
        file.close();
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        break;
    }
    case Planted::DanglingLink:
        ASSERT_EQ(::symlink(QFile::encodeName(velarix::test::HomeFile("nowhere.list")).constData(), name.constData()),
                  0);
        break;
    case Planted::Folder:
        ASSERT_TRUE(QDir().mkdir(path));
        break;
    }
}

void RemovePlanted(const QString& path)
{
    if (!QFile::remove(path))
        QDir().rmdir(path);
}

// True when the copy has named path on stderr; errors gathers what it wrote there so far.
bool HasNamed(QProcess& copy, QByteArray& errors, const QString& path)
{
    errors += copy.readAllStandardError();
    return errors.contains(QFile::encodeName(path));
}

// Something other than a regular file of the user's own in place of the list or a lock file is
// neither read nor written through, and no copy waits for it: each copy names it and runs on its
// own, without the hand-over.
TEST_F(HandOverTest, AnythingButAnOwnRegularFileInPlaceOfAHandOverFileLetsEachCopyRunOnItsOwn)
{
    const std::pair<const char*, QString> files[] = {
        {"the list", UserRuntimeFile(HandOverKey, ".list")},
        {"the collector's mark", UserRuntimeFile(HandOverKey, ".lock")},
        {"the list's lock", UserRuntimeFile(HandOverSegmentLockKey, ".lock")},
    };
    const std::pair<const char*, Planted> objects[] = {
        {"a FIFO", Planted::Fifo},
        {"a link to a file holding paths", Planted::LinkToAList},
        {"a dangling link", Planted::DanglingLink},
        {"a folder", Planted::Folder},
    };
    for (const auto& [file, path] : files) {
        for (const auto& [object, planted] : objects) {
            SCOPED_TRACE(QString("%1 in place of %2").arg(object, file).toStdString());
            Plant(planted, path);
            const std::string before = Snapshot(path);
            auto first = StartProgram({"/photos/a.jpg"}, QProcess::SeparateChannels);
            auto later = StartProgram({"/photos/b.jpg"}, QProcess::SeparateChannels);
            QByteArray firstErrors;
            QByteArray laterErrors;
            EXPECT_TRUE(velarix::test::WaitUntil([&] {
                const bool firstNamed = HasNamed(*first, firstErrors, path);
                return HasNamed(*later, laterErrors, path) && firstNamed;
            })) << firstErrors.toStdString()
                << laterErrors.toStdString();
            EXPECT_EQ(first->state(), QProcess::Running);
            EXPECT_EQ(later->state(), QProcess::Running);
            for (QProcess* copy : {first.get(), later.get()}) {
                copy->kill();
                copy->waitForFinished(velarix::test::WaitLimitMilliseconds);
            }
            EXPECT_EQ(Snapshot(path), before);
            RemovePlanted(path);
        }
    }
    EXPECT_EQ(Snapshot(velarix::test::HomeFile("nowhere.list")), "missing");
}

// The name Qt's own stand-in for a missing runtime folder takes in the temporary folder.
QString QtRuntimeFallback()
{
    const passwd* user = ::getpwuid(::geteuid());
    return QDir::tempPath() + "/runtime-" + (user ? QString::fromLocal8Bit(user->pw_name) : QString());
}

// Without a private runtime folder the hand-over lives in a private folder below the user's cache
// folder; when that cannot be had either, each copy runs on its own.
TEST_F(HandOverTest, WithoutARuntimeFolderTheHandOverLivesBelowTheCacheOrNowhere)
{
    // Qt's stand-in cannot be made either.
    QFile blocker(QtRuntimeFallback());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unusableCache = velarix::test::HomeFile("cache-without-runtime");
    QDir().mkpath(unusableCache + "/Quillmark");
    QFile runtimeFile(unusableCache + "/Quillmark/runtime");
    ASSERT_TRUE(runtimeFile.open(QIODevice::WriteOnly));
    runtimeFile.close();
    struct Case
    {
        const char* what;
        QString cache;
        bool handsOver;
    };
    const Case cases[] = {
        {"a private folder below the cache", velarix::test::HomeFile("cache-with-runtime"), true},
        {"no private folder below the cache", unusableCache, false},
    };
    velarix::test::ScopedVariable runtime("XDG_RUNTIME_DIR", QString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        velarix::test::ScopedVariable cache("XDG_CACHE_HOME", c.cache);
        HandOver first;
        EXPECT_FALSE(first.HandOverToRunningInstance({"/photos/a.jpg"}));
        EXPECT_EQ(first.IsCollecting(), c.handsOver);
        EXPECT_EQ(first.HasSegment(), c.handsOver);
        const QString list =
            c.cache + "/Quillmark/runtime/" + HandOverKey + "-" + QString::number(::getuid()) + ".list";
        EXPECT_EQ(QFileInfo::exists(list), c.handsOver);
        HandOver later;
        EXPECT_EQ(later.HandOverToRunningInstance({"/photos/b.jpg"}), c.handsOver);
        EXPECT_FALSE(later.IsCollecting());
        first.End();
    }
    QFile::remove(QtRuntimeFallback());
}

// The collector only tries the list's lock: while another process holds it, nothing arrives and the
// next timeout tries again. Its end tries for a short while and then leaves the waiting paths to
// the next collector.
TEST_F(HandOverTest, TheCollectorAndItsEndDoNotWaitForAListLockHeldElsewhere)
{
    ASSERT_FALSE(StartHandOver());
    ASSERT_TRUE(handOver.IsCollecting());
    ASSERT_TRUE(AddWaitingFiles({"/photos/first.tif"}));
    {
        SegmentLockHolder holder;
        handOver.CheckForClients();
        EXPECT_TRUE(holder.LetGo()) << "the collector waited for the lock";
    }
    EXPECT_TRUE(window.GetFileNames().isEmpty());
    ASSERT_TRUE(WaitForList(1));

    ASSERT_TRUE(AddWaitingFiles({"/photos/second.tif"}));
    {
        SegmentLockHolder holder;
        handOver.End();
        EXPECT_TRUE(holder.LetGo()) << "the end waited for the lock";
    }
    EXPECT_FALSE(handOver.HasSegment());
    EXPECT_EQ(window.GetFileNames().size(), 1);
    HandOver next;
    ConnectHandOver(next, window);
    EXPECT_FALSE(next.HandOverToRunningInstance({}));
    next.End();
    EXPECT_EQ(window.GetFileNames(), (QStringList {"/photos/first.tif", "/photos/second.tif"}));
}

// True when the file open as held is the one at path: nothing has taken its place. While it is held
// open its inode cannot be given to a new file.
bool StillInPlace(const QFile& held, const QString& path)
{
    struct stat opened
    {
    };
    struct stat atPath
    {
    };
    return ::fstat(held.handle(), &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &atPath) == 0 &&
           opened.st_dev == atPath.st_dev && opened.st_ino == atPath.st_ino;
}

// An idle collector writes nothing: over many collect intervals its empty list stays the file it
// was, and a runtime folder that takes no new file (as on a full disk) does not stop it. Paths handed
// over afterwards arrive, also after the list went missing.
TEST_F(HandOverTest, IdleCollectorLeavesItsEmptyListAsItIs)
{
    ASSERT_FALSE(StartHandOver());
    ASSERT_TRUE(handOver.IsCollecting());
    const QString list = UserRuntimeFile(HandOverKey, ".list");
    QFile held(list);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    EXPECT_TRUE(velarix::test::RunTimersDueWithin(10 * 25));
    EXPECT_TRUE(StillInPlace(held, list)) << "the empty list was rewritten";
    {
        const velarix::test::FileSizeLimit fullDisk(0);
        EXPECT_TRUE(velarix::test::RunTimersDueWithin(10 * 25));
    }
    EXPECT_TRUE(handOver.IsCollecting());
    ASSERT_TRUE(AddWaitingFiles({"/photos/a.tif"}));
    ASSERT_TRUE(WaitForList(1));

    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(velarix::test::WaitUntil(SegmentExists));
    EXPECT_EQ(RunProgram({"/photos/b.tif"}), 0);
    ASSERT_TRUE(WaitForList(2));
    EXPECT_EQ(window.GetFileNames(), (QStringList {"/photos/a.tif", "/photos/b.tif"}));
}

// A collector that can open no file for a while (out of descriptors) leaves the waiting paths in
// the list, says so once, and collects them once it can open files again.
TEST_F(HandOverTest, CollectorOutOfDescriptorsCollectsAtALaterPass)
{
    ASSERT_FALSE(StartHandOver());
    ASSERT_TRUE(AddWaitingFiles({"/photos/a.tif"}));
    testing::internal::CaptureStderr();
    {
        const velarix::test::NoFreeDescriptors noDescriptors;
        EXPECT_TRUE(velarix::test::RunTimersDueWithin(10 * 25));
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(handOver.IsCollecting());
    EXPECT_TRUE(window.GetFileNames().isEmpty());
    const std::string said = "cannot be opened now (Too many open files)";
    const size_t first = errors.find(said);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(said, first + 1), std::string::npos) << errors;
    ASSERT_TRUE(WaitForList(1));
    EXPECT_EQ(window.GetFileNames(), QStringList {"/photos/a.tif"});
}

// The paths waiting in the list.
std::optional<QStringList> WaitingFiles()
{
    UserLockFile access(HandOverSegmentLockKey);
    if (!access.AcquireWithin(velarix::test::WaitLimitMilliseconds))
        return std::nullopt;
    return HandOverSegment(HandOverKey).ReadList();
}

// A later copy whose files cannot be written into the list (the runtime folder takes no new file,
// as on a full disk) keeps them: it names the list on stderr and runs on its own with them. This
// process runs no events meanwhile, so the collector keeps collecting and its list stays as it was.
TEST_F(HandOverTest, LaterCopyWhoseFilesCannotBeWrittenIntoTheListRunsOnItsOwnWithThem)
{
    ASSERT_FALSE(StartHandOver());
    ASSERT_TRUE(handOver.IsCollecting());
    const QString list = UserRuntimeFile(HandOverKey, ".list");
    std::unique_ptr<QProcess> later;
    {
        const velarix::test::FileSizeLimit fullDisk(0);
        later = StartProgram({"/photos/later.tif"}, QProcess::SeparateChannels);
    }
    later->setReadChannel(QProcess::StandardError);
    QByteArray errors;
    while (!HasNamed(*later, errors, list) && later->waitForReadyRead(velarix::test::WaitLimitMilliseconds)) {
    }
    EXPECT_TRUE(errors.contains("cannot be rewritten")) << errors.toStdString();
    EXPECT_EQ(later->state(), QProcess::Running);
    later->kill();
    later->waitForFinished(velarix::test::WaitLimitMilliseconds);
    EXPECT_EQ(WaitingFiles(), QStringList());
    EXPECT_TRUE(handOver.IsCollecting());
}

// The collector takes the waiting paths out of its list before it hands them on. Where it cannot
// rewrite the list, it hands nothing of it on, stops collecting (its end likewise) and leaves the
// list as it was to the next collector, so that every path arrives once.
TEST_F(HandOverTest, ListThatCannotBeRewrittenHandsNothingOnAndEachPathArrivesOnce)
{
    ASSERT_FALSE(StartHandOver());
    const QStringList waiting {"/photos/a.tif", "/photos/b.tif"};
    ASSERT_TRUE(AddWaitingFiles(waiting));
    {
        const velarix::test::FileSizeLimit fullDisk(0);
        EXPECT_TRUE(velarix::test::WaitUntil([&] { return !handOver.IsCollecting(); }));
        EXPECT_TRUE(velarix::test::RunTimersDueWithin(10 * 25));
    }
    EXPECT_TRUE(window.GetFileNames().isEmpty());
    EXPECT_EQ(WaitingFiles(), waiting);

    // The next copy finds no collector: it collects and takes each waiting path once, however often
    // it looks.
    HandOver next;
    ConnectHandOver(next, window);
    ASSERT_FALSE(next.HandOverToRunningInstance({}));
    ASSERT_TRUE(next.IsCollecting());
    ASSERT_TRUE(WaitForList(2));
    EXPECT_TRUE(velarix::test::RunTimersDueWithin(10 * 25));
    EXPECT_EQ(window.GetFileNames(), waiting);

    ASSERT_TRUE(AddWaitingFiles({"/photos/c.tif"}));
    {
        const velarix::test::FileSizeLimit fullDisk(0);
        next.End();
    }
    EXPECT_FALSE(next.HasSegment());
    EXPECT_EQ(window.GetFileNames(), waiting);
    HandOver last;
    ConnectHandOver(last, window);
    ASSERT_FALSE(last.HandOverToRunningInstance({}));
    last.End();
    EXPECT_EQ(window.GetFileNames(), waiting + QStringList {"/photos/c.tif"});
}

} // namespace
