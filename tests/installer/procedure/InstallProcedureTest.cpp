#include "installer/InstallProcedure.h"

#include "tests/installer/procedure/InstallRootsTest.h"
#include "tests/support/NoRecordsCopyInMemory.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSize>
#include <QtEndian>

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using InstallProcedure = InstallRootsTest;

const QString Program = "opt/Quillmark/Velarix 3/quillmark-velarix3";
const QString Uninstaller = "opt/Quillmark/Velarix 3/quillmark-velarix3-uninstaller";
const QString Sortwick = "opt/Quillmark/Sortwick/sortwick";
const QString Manual = "data-dirs/Quillmark/Velarix 3/Velarix 3 Manual.pdf";

QString RunTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll());
}

QString Mode(const QString& path)
{
    struct stat status
    {
    };
    stat(QFile::encodeName(path).constData(), &status);
    return QString::number(status.st_mode & 07777, 8);
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Every entry below folder by its relative path: "folder", or a file's content digest.
std::map<std::string, std::string> Tree(const QString& folder)
{
    std::map<std::string, std::string> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[QDir(folder).relativeFilePath(path).toStdString()] =
            QFileInfo(path).isDir()
                ? "folder"
                : QCryptographicHash::hash(Contents(path), QCryptographicHash::Sha1).toHex().toStdString();
    }
    return entries;
}

// The width and height in a PNG picture's header.
QSize PngSize(const QByteArray& png)
{
    if (png.size() < 24)
        return {};
    const auto* header = reinterpret_cast<const uchar*>(png.constData());
    return QSize(qFromBigEndian<quint32>(header + 16), qFromBigEndian<quint32>(header + 20));
}

// Each entry gives its started and finished events, then the installation ends.
QList<int> EventsForEntries(int count)
{
    QList<int> events;
    for (int i = 0; i < count; ++i)
        events << 0 << 1;
    return events << 2;
}

// The events without the ticks sent while a desktop database tool runs.
QList<int> WithoutTicks(QList<int> events)
{
    events.removeAll(static_cast<int>(InstallEvent::ProgressTick));
    return events;
}

// Empty when every item's start is followed by its finish with at most an error between, ticks
// come only between items and the installation's end comes once, last; otherwise the first fault.
QString SequenceFault(const QList<int>& events)
{
    bool inItem = false;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const int event = events[i];
        const bool last = i == events.size() - 1;
        if ((event == 2) != last)
            return QString("event %1 at %2").arg(event).arg(i);
        if ((event == 0 && inItem) || (event == 1 && !inItem) || (event == 3 && !inItem) || (event == 4 && inItem) ||
            (event == 2 && inItem))
            return QString("event %1 at %2 %3 an item").arg(event).arg(i).arg(inItem ? "inside" : "outside");
        if (event == 0 || event == 1)
            inItem = event == 0;
    }
    return events.isEmpty() ? QString("no events") : QString();
}

TEST_F(InstallProcedure, FullInstallPlacesTheProductWithRecordsEntryAndManifest)
{
    const QMap<QString, QString> before = Snapshot();
    const QStringList settings = FactorySettings();
    InstallSession session;
    RecordingSink sink(session);
    session.stepTotal = ComputeStepTotal();
    RunInstall(session, &sink);

    // Steps: the program, the router, the settings, the manual and the uninstaller.
    EXPECT_EQ(session.stepTotal, settings.size());
    const int entries = settings.size() + 4;
    EXPECT_EQ(WithoutTicks(sink.events), EventsForEntries(entries));
    EXPECT_EQ(session.itemCounter, entries + sink.events.count(static_cast<int>(InstallEvent::ProgressTick)));
    EXPECT_EQ(SequenceFault(sink.events), "");
    EXPECT_TRUE(sink.errors.isEmpty()) << sink.errors.join(", ").toStdString();
    EXPECT_EQ(session.programPath, Path(Program));
    EXPECT_EQ(session.statusText, "Installing file ");

    QMap<QString, QString> files = {{Program, "755"},
                                    {Uninstaller, "755"},
                                    {Sortwick, "755"},
                                    {Manual, "444"},
                                    {QDir(root).relativeFilePath(DesktopEntry()), "644"},
                                    {QDir(root).relativeFilePath(ManifestPath()), "644"}};
    for (const QString& setting : settings)
        files.insert("data-dirs/Quillmark/Velarix 3/" + setting, "644");
    for (const int size : ProductIconSizes)
        files.insert(QDir(root).relativeFilePath(ProductIcon(size)), "644");
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        EXPECT_EQ(Mode(Path(it.key())), it.value()) << it.key().toStdString();

    // The manifest lists exactly the files written and the folders created for the product.
    QStringList listedFiles = files.keys();
    listedFiles.removeOne(QDir(root).relativeFilePath(ManifestPath()));
    listedFiles.sort();
    EXPECT_EQ(ManifestEntries('F'), listedFiles);
    QStringList folders = {"opt/Quillmark",
                           "opt/Quillmark/Velarix 3",
                           "opt/Quillmark/Sortwick",
                           "data-dirs/Quillmark",
                           "data-dirs/Quillmark/Velarix 3",
                           "data-dirs/Quillmark/Velarix 3/BlackAndWhite",
                           "data-dirs/Quillmark/Velarix 3/ColorFilm",
                           "data-dirs/icons/hicolor/64x64",
                           "data-dirs/icons/hicolor/64x64/apps",
                           "data-dirs/icons/hicolor/128x128",
                           "data-dirs/icons/hicolor/128x128/apps"};
    folders.sort();
    EXPECT_EQ(ManifestEntries('D'), folders);
    const QMap<QString, QString> after = Snapshot();
    for (const QString& entry : ManifestEntries('F') + ManifestEntries('D'))
        EXPECT_TRUE(after.contains(entry) && !before.contains(entry)) << entry.toStdString();

    // The records.
    EXPECT_EQ(Record("config-home", "Velarix 3", "installation/StandalonePath64"), ProgramFolder());
    EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), SortwickFolder());
    EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Legacy"), "");
    const QString entry = "Quillmark Velarix 3/";
    EXPECT_EQ(Record("config-dirs", "Uninstall", entry + "DisplayName"), "Quillmark Velarix 3");
    EXPECT_EQ(Record("config-dirs", "Uninstall", entry + "UninstallString"),
              "\"" + Path(Uninstaller) + "\" \"Velarix 3\"");
    EXPECT_EQ(Record("config-dirs", "Uninstall", entry + "Publisher"), "Quillmark");
    EXPECT_EQ(Record("config-dirs", "Uninstall", entry + "DisplayIcon"), "\"" + Path(Program) + "\"");

    // The setting-file association with the installer's description, opened by the router.
    EXPECT_TRUE(Contents(Path("data-dirs/mime/packages/quillmark-setting.xml")).contains("Quillmark Setting File"));
    EXPECT_TRUE(Contents(Path("data-dirs/applications/quillmark-sortwick.desktop"))
                    .contains("Exec=\"" + Path(Sortwick).toUtf8() + "\" %f"));

    // The desktop entry, valid without a warning or hint and offered for TIFF files.
    EXPECT_EQ(Contents(DesktopEntry()), "[Desktop Entry]\nType=Application\nName=Quillmark Velarix 3\n"
                                        "Comment=Give photos the look of color or black and white film\n"
                                        "Keywords=photo;film;grain;black and white;toning;vignette;halation;\n"
                                        "Exec=\"" +
                                            Path(Program).toUtf8() +
                                            "\" %F\nIcon=quillmark-velarix3\nMimeType=image/tiff;image/jpeg;\n"
                                            "Categories=Graphics;Photography;\n");
    int exitCode = -1;
    EXPECT_EQ(RunTool("desktop-file-validate", {DesktopEntry()}, &exitCode), "");
    EXPECT_EQ(exitCode, 0);
    {
        // A desktop's list of data folders holds the system data folder.
        const velarix::test::ScopedVariable desktopList("XDG_DATA_DIRS", Path("data-dirs") + ":/usr/share");
        EXPECT_TRUE(RunTool("gio", {"mime", "image/tiff"}, &exitCode).contains("quillmark-velarix3.desktop"));
    }
    // Each icon is a PNG picture of its own size.
    for (const int size : ProductIconSizes) {
        const QByteArray icon = Contents(ProductIcon(size));
        EXPECT_EQ(icon.left(16), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16)) << size;
        EXPECT_EQ(PngSize(icon), QSize(size, size));
    }
}

TEST_F(InstallProcedure, TheBuildDataFolderHoldsTheFactoryFolderAsInstalled)
{
    InstallSession session;
    RunInstall(session, nullptr);
    const std::map<std::string, std::string> installed = Tree(DataFolder());
    ASSERT_TRUE(installed.contains("Velarix 3 Manual.pdf"));
    ASSERT_TRUE(installed.contains("ColorFilm/__Neutral.f1s"));
    EXPECT_EQ(Tree(VELARIX_BUILD_DATA_FOLDER "/Quillmark/Velarix 3"), installed);
}

TEST_F(InstallProcedure, WithoutSinkInstallsTheSame)
{
    InstallSession session;
    RunInstall(session, nullptr);
    EXPECT_EQ(session.itemCounter, FactorySettings().size() + 4);
    EXPECT_TRUE(QFileInfo::exists(Path(Manual)));
    EXPECT_TRUE(QFileInfo::exists(DesktopEntry()));
}

TEST_F(InstallProcedure, SlowDesktopToolsSendTicksBetweenItems)
{
    // Stand-ins for the database tools that take 200 ms each.
    const QString tools = Path("tools");
    ASSERT_TRUE(QDir().mkpath(tools));
    for (const char* name : {"update-mime-database", "update-desktop-database"}) {
        QFile tool(tools + "/" + name);
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\nsleep 0.2\n");
        tool.close();
        ASSERT_TRUE(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools) + ":" + path);
    InstallSession session;
    RecordingSink sink(session);
    RunInstall(session, &sink);
    qputenv("PATH", path);

    // The association's two tools and the desktop entry's one each send a tick before they start
    // and at least one while they run.
    const int ticks = sink.events.count(static_cast<int>(InstallEvent::ProgressTick));
    EXPECT_GE(ticks, 6);
    EXPECT_EQ(SequenceFault(sink.events), "");
    const int entries = FactorySettings().size() + 4;
    EXPECT_EQ(WithoutTicks(sink.events), EventsForEntries(entries));
    EXPECT_EQ(session.itemCounter, entries + ticks);
}

TEST_F(InstallProcedure, ReinstallRewritesAnEqualVersionAndMergesTheManifest)
{
    InstallSession session;
    RunInstall(session, nullptr);
    const QByteArray program = Contents(Path(Program));
    const QByteArray manifest = Contents(ManifestPath());
    // The probe carries the listed version of the program.
    ASSERT_TRUE(QFile::remove(Path(Program)));
    ASSERT_TRUE(QFile::copy(QString(VELARIX_VERSION_PROBE) + "3-0-6-1114", Path(Program)));
    QFile::remove(Path(Manual));

    RecordingSink sink(session);
    RunInstall(session, &sink);
    EXPECT_EQ(Contents(Path(Program)), program);
    EXPECT_TRUE(QFileInfo::exists(Path(Manual)));
    EXPECT_EQ(WithoutTicks(sink.events), EventsForEntries(FactorySettings().size() + 4));
    EXPECT_EQ(Contents(ManifestPath()), manifest);
}

TEST_F(InstallProcedure, NewerInstalledProgramIsKeptAndNothingElseOfItsStepsFollows)
{
    ASSERT_TRUE(QDir().mkpath(ProgramFolder()));
    const QString newer = QString(VELARIX_VERSION_PROBE) + "3-0-7-0";
    ASSERT_TRUE(QFile::copy(newer, Path(Program)));
    InstallSession session;
    RecordingSink sink(session);
    RunInstall(session, &sink);

    EXPECT_EQ(Contents(Path(Program)), Contents(newer));
    EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
    EXPECT_FALSE(QFileInfo::exists(DataFolder()));
    EXPECT_EQ(Record("config-home", "Velarix 3", "installation/StandalonePath64"), "");
    EXPECT_TRUE(QFileInfo::exists(Path(Uninstaller)));
    EXPECT_TRUE(QFileInfo::exists(DesktopEntry()));
    // The program's entry and the uninstaller's.
    EXPECT_EQ(WithoutTicks(sink.events), EventsForEntries(2));
    EXPECT_FALSE(ManifestEntries('F').contains(Program));
}

TEST_F(InstallProcedure, LegacyValueOnlyForARouterFolderWithoutRecord)
{
    const struct
    {
        bool folderExisted;
        bool keyExisted;
        bool legacy;
        bool copiesInMemory;
    } cases[] = {{false, false, false, true}, {true, false, true, true},  {false, true, false, true},
                 {true, true, false, true},   {true, false, true, false}, {true, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << c.folderExisted << ", key " << c.keyExisted
                                        << ", records copies in memory " << c.copiesInMemory);
        TearDown();
        SetUp();
        // Without copies in memory the records are read through copies in the runtime folder.
        std::optional<velarix::test::NoRecordsCopyInMemory> noMemory;
        if (!c.copiesInMemory)
            noMemory.emplace();
        if (c.folderExisted) {
            ASSERT_TRUE(QDir().mkpath(SortwickFolder()));
        }
        if (c.keyExisted) {
            QSettings records(Path("config-dirs/Quillmark/Shared Components.conf"), QSettings::IniFormat);
            records.setValue("Sortwick/Velarix 2", "/elsewhere");
        }
        InstallSession session;
        RunInstall(session, nullptr);
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Legacy"),
                  c.legacy ? SortwickFolder() : QString());
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), SortwickFolder());
        // A folder that was there before is not the installer's to delete.
        EXPECT_EQ(ManifestEntries('D').contains("opt/Quillmark/Sortwick"), !c.folderExisted);
    }
}

TEST_F(InstallProcedure, ErrorAnsweredNoStopsBeforeTheNextEntryAndStillFinishes)
{
    // A folder in the router's place makes its one entry fail.
    ASSERT_TRUE(QDir().mkpath(Path(Sortwick)));
    InstallSession session;
    RecordingSink sink(session);
    sink.cancelOnError = true;
    RunInstall(session, &sink);

    EXPECT_EQ(sink.errors, QStringList {"sortwick"});
    EXPECT_NE(session.lastErrorCode, 0);
    EXPECT_TRUE(session.cancel);
    // The program's entry, the router's failing entry, then only the end.
    EXPECT_EQ(WithoutTicks(sink.events), QList<int>({0, 1, 0, 3, 1, 2}));
    EXPECT_EQ(SequenceFault(sink.events), "");
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/ColorFilm"));
    EXPECT_FALSE(QFileInfo::exists(Path(Uninstaller)));
    EXPECT_FALSE(QFileInfo::exists(DesktopEntry()));
    // What was placed before the cancel is recorded.
    EXPECT_TRUE(ManifestEntries('F').contains(Program));
}

TEST_F(InstallProcedure, WhatCannotBeRecordedInTheManifestFailsAsWhatCannotBePlaced)
{
    // A folder in the manifest's place: nothing can be appended to it.
    ASSERT_TRUE(QDir().mkpath(ManifestPath()));
    InstallSession session;
    RecordingSink sink(session);
    RunInstall(session, &sink);

    // Each folder made and each file placed is the install's failed item, which the user is asked
    // about.
    for (const QString& item :
         {ProgramFolder(), QString("quillmark-velarix3"), SortwickFolder(), QString("sortwick"), DataFolder(),
          QString("Velarix 3 Manual.pdf"), QString("quillmark-velarix3-uninstaller"), ProductIcon(16)})
        EXPECT_TRUE(sink.errors.contains(item)) << item.toStdString();
    for (const QString& setting : FactorySettings())
        EXPECT_TRUE(sink.errors.contains(setting)) << setting.toStdString();
    EXPECT_EQ(session.lastErrorCode, 5);
    // As not placed, each is gone again with the folders made for it, so nothing is left that the
    // uninstall would not know of; and no uninstall entry names the uninstaller.
    for (const QString& placed :
         {Program, Uninstaller, Sortwick, Manual, QString("opt/Quillmark"), QString("data-dirs/Quillmark")})
        EXPECT_FALSE(QFileInfo::exists(Path(placed))) << placed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(ProductIcon(16)));
    EXPECT_EQ(Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString"), "");
}

TEST_F(InstallProcedure, FactoryFolderReachedThroughALinkIsNeitherClearedNorFilled)
{
    const struct
    {
        const char* name;
        // The link below the data folder and the folder it leads to.
        QString link;
        QString target;
        // A setting of the user's own below the target.
        QString setting;
    } cases[] = {
        {"factory folder linked", "data-dirs/Quillmark/Velarix 3", "home/looks", "home/looks/ColorFilm/Mine.f1s"},
        {"maker's folder linked", "data-dirs/Quillmark", "home/maker", "home/maker/Velarix 3/ColorFilm/Mine.f1s"},
        {"maker's folder linked, factory folder missing", "data-dirs/Quillmark", "home/maker",
         "home/maker/Other/Mine.f1s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(c.setting)).path()));
        QFile setting(Path(c.setting));
        ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
        setting.write("the user's own");
        setting.close();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(c.link)).path()));
        ASSERT_TRUE(QFile::link(Path(c.target), Path(c.link)));
        const auto targetEntries = [this, &c] {
            QMap<QString, QString> entries;
            const QMap<QString, QString> all = Snapshot();
            for (auto it = all.cbegin(); it != all.cend(); ++it) {
                if (it.key().startsWith(c.target + "/"))
                    entries.insert(it.key(), it.value());
            }
            return entries;
        };
        const QMap<QString, QString> before = targetEntries();

        InstallSession session;
        RecordingSink sink(session);
        testing::internal::CaptureStderr();
        RunInstall(session, &sink);
        const std::string errors = testing::internal::GetCapturedStderr();

        // The user's files stay as they were and nothing is added to them.
        EXPECT_EQ(targetEntries(), before);
        // The step is named as a failed item; answered Yes, the rest of the install follows.
        EXPECT_EQ(sink.errors, QStringList {DataFolder()});
        EXPECT_EQ(session.lastErrorCode, 5);
        EXPECT_NE(errors.find(DataFolder().toStdString()), std::string::npos) << errors;
        EXPECT_TRUE(QFileInfo::exists(Path(Program)));
        EXPECT_TRUE(QFileInfo::exists(Path(Uninstaller)));
        for (const QString& entry : ManifestEntries('F') + ManifestEntries('D'))
            EXPECT_FALSE(entry.startsWith("data-dirs/Quillmark")) << entry.toStdString();
    }
}

// A link where the install would make a folder or place a file is never written through: one of
// another user's in a folder's place is not made nor filled (the entries that need it fail), and
// one in a file's place is replaced, or, for the files the install appends to or reads, left and
// the step failed. The bait the links lead to stays as it was.
TEST_F(InstallProcedure, ALinkWhereTheInstallWritesIsNeverWrittenThrough)
{
    const struct
    {
        const char* name;
        QString link;
        // A link of another user's to the bait folder in a folder's place; else one to the bait file
        // in a file's place.
        bool folder;
    } cases[] = {
        {"the program folder", "opt/Quillmark/Velarix 3", true},
        {"the applications folder", "data-dirs/applications", true},
        {"an icon size's folder", "data-dirs/icons/hicolor/16x16", true},
        {"the MIME packages folder", "data-dirs/mime/packages", true},
        {"the machine records' folder", "config-dirs/Quillmark", true},
        {"the desktop entry", "data-dirs/applications/quillmark-velarix3.desktop", false},
        {"the product icon", "data-dirs/icons/hicolor/128x128/apps/quillmark-velarix3.png", false},
        {"the router's icon", "data-dirs/icons/hicolor/16x16/apps/quillmark-sortwick.png", false},
        {"the default applications", "config-dirs/mimeapps.list", false},
        {"the manifest", "config-dirs/Quillmark/Quillmark Velarix 3.manifest", false},
    };
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const QString bait = Path("bait");
        ASSERT_TRUE(QDir().mkpath(bait));
        QFile baitFile(bait + "/file");
        ASSERT_TRUE(baitFile.open(QIODevice::WriteOnly) && baitFile.write("bait\n") == 5);
        baitFile.close();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Path(c.link)).path()));
        ASSERT_TRUE(QFile::link(c.folder ? bait : bait + "/file", Path(c.link)));
        if (c.folder) {
            ASSERT_EQ(::lchown(QFile::encodeName(Path(c.link)).constData(), 65534, 65534), 0);
        }
        const QMap<QString, QString> before = Snapshot();

        InstallSession session;
        RecordingSink sink(session);
        testing::internal::CaptureStderr();
        RunInstall(session, &sink);
        testing::internal::GetCapturedStderr();

        const QMap<QString, QString> after = Snapshot();
        for (const QString& entry : {QString("bait"), QString("bait/file")})
            EXPECT_EQ(after.value(entry), before.value(entry)) << entry.toStdString();
        EXPECT_EQ(QDir(bait).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList({"file"}));
    }
}

TEST_F(InstallProcedure, UninstallEntryOnlyOnceTheUninstallerIsInPlace)
{
    const struct
    {
        const char* name;
        // A folder in this file's place makes its entry fail; the user answers Yes or No.
        QString blocked;
        bool goOn;
        bool entry;
    } cases[] = {
        {"program failed, stopped", Program, false, false},
        {"program failed, went on", Program, true, true},
        {"router failed, stopped", Sortwick, false, false},
        {"uninstaller failed, stopped", Uninstaller, false, false},
        {"uninstaller failed, went on", Uninstaller, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(QDir().mkpath(Path(c.blocked)));
        InstallSession session;
        RecordingSink sink(session);
        sink.cancelOnError = !c.goOn;
        RunInstall(session, &sink);
        ASSERT_EQ(sink.errors.size(), 1);

        const QString entry = "Quillmark Velarix 3/";
        EXPECT_EQ(Record("config-dirs", "Uninstall", entry + "UninstallString"),
                  c.entry ? "\"" + Path(Uninstaller) + "\" \"Velarix 3\"" : QString());
        EXPECT_EQ(Record("config-dirs", "Uninstall", entry + "DisplayName"),
                  c.entry ? "Quillmark Velarix 3" : QString());
    }
}

TEST_F(InstallProcedure, RootWithAnotherUsersEnvironmentWritesTheRecordsOrReportsTheWriteThatFailed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const struct
    {
        const char* name;
        // Whether the user has a cache folder of the user's own.
        bool userCache;
        // A folder in this records file's place, which can be neither read nor replaced.
        QString blocked;
        QString failedRecord;
        // Whether the user records' base is the user's (without the maker's folder, which root
        // does not make there).
        bool userConfig = false;
    } cases[] = {
        {"every record written, the user with a cache folder", true, "", ""},
        {"every record written, the user without one", false, "", ""},
        {"the program's record", true, "config-home/Quillmark/Velarix 3.conf",
         "Software\\Quillmark\\Velarix 3\\installation\\StandalonePath64"},
        {"the router's record", true, "config-dirs/Quillmark/Shared Components.conf",
         "Software\\Quillmark\\Shared Components\\Sortwick\\Velarix 3"},
        {"the uninstall entry", true, "config-dirs/Quillmark/Uninstall.conf",
         "Software\\Quillmark\\Uninstall\\Quillmark Velarix 3\\DisplayName"},
        {"the user's configuration folder is the user's: the program's record goes to root's own", true, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        UseAnotherUsersHomeAndRuntime(c.userCache);
        if (!c.blocked.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(Path(c.blocked)));
        }
        if (c.userConfig) {
            ASSERT_EQ(::chown(QFile::encodeName(Path("config-home")).constData(), 65534, 65534), 0);
        }
        const auto usersFolders = [this] {
            return std::make_tuple(Tree(Path("user-home")), Tree(Path("user-runtime")), Tree(Path("config-home")));
        };
        const auto before = usersFolders();
        InstallSession session;
        RecordingSink sink(session);
        RunInstall(session, &sink);

        if (c.failedRecord.isEmpty()) {
            EXPECT_EQ(sink.errors, QStringList());
            const QString userRecords = c.userConfig ? velarix::test::RootsHome() + "/.config/Quillmark/Velarix 3.conf"
                                                     : Path("config-home/Quillmark/Velarix 3.conf");
            EXPECT_EQ(QSettings(userRecords, QSettings::IniFormat).value("installation/StandalonePath64").toString(),
                      ProgramFolder());
            EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), SortwickFolder());
            EXPECT_EQ(Record("config-dirs", "Uninstall", "Quillmark Velarix 3/UninstallString"),
                      "\"" + Path(Uninstaller) + "\" \"Velarix 3\"");
        } else {
            // The failed write is the install's failed item, as a file that could not be placed.
            EXPECT_EQ(sink.errors, QStringList {c.failedRecord});
            EXPECT_EQ(session.lastErrorCode, 5);
        }
        EXPECT_TRUE(QFileInfo::exists(Path(Program)));
        // Nothing is made in the user's folders: no cache folder, no copy of the records, and no
        // folder for records.
        const auto after = usersFolders();
        EXPECT_EQ(std::get<0>(after), std::get<0>(before));
        EXPECT_EQ(std::get<1>(after), std::get<1>(before));
        if (c.userConfig) {
            EXPECT_EQ(std::get<2>(after), std::get<2>(before));
        }
    }
}

} // namespace
