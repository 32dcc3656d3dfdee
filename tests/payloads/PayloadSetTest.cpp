/*
 * Extracts zipped install payloads from the program's resources into fresh folders and checks the
 * results: file trees, permission modes and modification times against the archive entries,
 * factory settings against their source folder, program versions against the bill of materials,
 * and a second pass over existing files. ExtractPayload takes an InstallSession that it and a
 * RecordingSink both use: the sink reads currentItem, lastErrorCode and errorText from the session
 * at each Error event, and it can set the session's cancel flag after a chosen number of finished
 * items. Other cases cover the event order and counts, cancelling, failures reported through the
 * session, and keeping an installed program whose version is newer.
 */
#include "installer/BillOfMaterials.h"
#include "installer/PayloadExtraction.h"
#include "installer/ZipArchive.h"
#include "system/FileVersion.h"
#include "system/Resources.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Records the events and the session's state at each, and cancels when told to.
class RecordingSink : public IInstallProgressEventSink
{
public:
    explicit RecordingSink(InstallSession& session)
        : session(session)
    {
    }

    void OnInstallEvent(InstallEvent code) override
    {
        // Each event is kept as its integer code, so tests compare whole sequences such as two
        // events per item.
        events.append(static_cast<int>(code));
        if (code == InstallEvent::Error)
            errors.append(session.currentItem + ": " + QString::number(session.lastErrorCode, 16) + " " +
                          session.errorText);
        // The default -1 only moves further from zero, so a sink that is not told otherwise never
        // cancels; with 2, cancel is set when the second item finishes.
        if (code == InstallEvent::ItemFinished && --finishedBeforeCancel == 0)
            session.cancel = true;
    }

    InstallSession& session;
    QList<int> events;
    QStringList errors;
    int finishedBeforeCancel = -1;
};

QString FreshFolder()
{
    // A new UUID in the name gives every call an empty folder, so earlier runs and other cases
    // leave nothing behind.
    const QString folder = velarix::test::HomeFile("payload-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(folder);
    return folder;
}

// The relative paths of the files under the folder, sorted.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The entry records of a payload.
QList<ZipEntry> PayloadEntries(const QString& name)
{
    const uchar* data = nullptr;
    qint64 size = 0;
    // A payload that fails to load yields an empty list, which the callers treat as a failed
    // check.
    if (LoadResourceData("TYPE_ZIP_FILE", name, &data, &size) != 0)
        return {};
    std::unique_ptr<ZipArchive> archive = OpenZipFromMemory(data, size);
    ZipEntry entry;
    // The entry read with index -1 is used only for the count it leaves in its index field, which
    // sizes the list.
    GetZipEntry(archive.get(), -1, &entry);
    QList<ZipEntry> entries(entry.index);
    for (int i = 0; i < entries.size(); ++i)
        GetZipEntry(archive.get(), i, &entries[i]);
    return entries;
}

struct stat Status(const QString& path)
{
    // Starts zeroed, so the returned struct has zero fields wherever stat fills nothing in.
    struct stat status
    {
    };
    stat(QFile::encodeName(path).constData(), &status);
    return status;
}

quint64 ModificationTime(const QString& path)
{
    const struct stat status = Status(path);
    // Seconds go through UnixTimeToFileTime and nanoseconds are added as 100-nanosecond ticks, so
    // 123456789 ns adds 1234567.
    return UnixTimeToFileTime(status.st_mtim.tv_sec) + status.st_mtim.tv_nsec / 100;
}

TEST(PayloadSet, EveryPayloadGivesItsTree)
{
    const struct
    {
        const char* name;
        // The mode each payload's files must carry after extraction, compared against the
        // permission bits only.
        mode_t mode;
    } payloads[] = {{"ZIP_FILE_STANDALONE64", 0755},
                    {"ZIP_FILE_SORTWICK", 0755},
                    {"ZIP_FILE_SETTINGS", 0644},
                    {"ZIP_FILE_PDF_MANUAL", 0444}};
    // All four payloads go into one folder, so the folder must hold exactly the union of their
    // entries.
    const QString folder = FreshFolder();
    QStringList expected;
    for (const auto& payload : payloads) {
        const QList<ZipEntry> entries = PayloadEntries(payload.name);
        ASSERT_FALSE(entries.isEmpty()) << payload.name;
        InstallSession session;
        RecordingSink sink(session);
        bool wroteFile = false;
        EXPECT_EQ(ExtractPayload(payload.name, session, folder, &sink, &wroteFile, false), 0);
        EXPECT_TRUE(wroteFile);
        EXPECT_TRUE(sink.errors.isEmpty()) << sink.errors.join('\n').toStdString();
        EXPECT_EQ(session.itemCounter, entries.size());
        for (const ZipEntry& entry : entries) {
            expected << entry.name;
            const QString path = folder + "/" + entry.name;
            // Masking with 07777 drops the file type bits and keeps permissions plus setuid,
            // setgid and sticky.
            EXPECT_EQ(Status(path).st_mode & 07777, payload.mode) << entry.name.toStdString();
            EXPECT_EQ(ModificationTime(path), entry.modificationTime) << entry.name.toStdString();
        }
    }
    expected.sort();
    EXPECT_EQ(FilesUnder(folder), expected);

    QStringList settings;
    QDirIterator it(VELARIX_FACTORY_SETTINGS, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        settings << QDir(VELARIX_FACTORY_SETTINGS).relativeFilePath(it.next());
    settings.sort();
    // The settings payload must hold exactly as many entries as the source folder has files, and
    // each file's bytes are compared below.
    EXPECT_EQ(PayloadEntries("ZIP_FILE_SETTINGS").size(), settings.size());
    EXPECT_TRUE(expected.contains("quillmark-velarix3"));
    EXPECT_TRUE(expected.contains("sortwick"));
    EXPECT_TRUE(expected.contains("Velarix 3 Manual.pdf"));
    for (const QString& setting : settings) {
        EXPECT_TRUE(setting.startsWith("BlackAndWhite/") || setting.startsWith("ColorFilm/")) << setting.toStdString();
        EXPECT_TRUE(expected.contains(setting)) << setting.toStdString();
        QFile shipped(QString(VELARIX_FACTORY_SETTINGS) + "/" + setting);
        QFile installed(folder + "/" + setting);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly) && installed.open(QIODevice::ReadOnly));
        EXPECT_EQ(installed.readAll(), shipped.readAll()) << setting.toStdString();
    }
    EXPECT_TRUE(settings.contains("BlackAndWhite/__Neutral.f1s"));
    EXPECT_TRUE(settings.contains("ColorFilm/__Neutral.f1s"));

    // The programs carry the versions the bill of materials lists, and the manual reads as PDF.
    const QList<BomEntry> bill = LoadBillOfMaterials();
    for (int line : {0, 1}) {
        // QList::value returns an empty entry when the bill has fewer lines, so ReadFileVersion
        // then fails the ASSERT rather than reading out of range.
        const BomEntry listed = bill.value(line);
        const std::optional<FileVersion> version = ReadFileVersion(folder + "/" + listed.fileName);
        ASSERT_TRUE(version) << listed.fileName.toStdString();
        EXPECT_EQ(version->mostSignificant, listed.mostSignificant);
        EXPECT_EQ(version->leastSignificant, listed.leastSignificant);
    }
    EXPECT_EQ(bill.value(0).fileName, "quillmark-velarix3");
    EXPECT_EQ(bill.value(1).fileName, "sortwick");
    // The loader takes the extracted program: with LD_TRACE_LOADED_OBJECTS it resolves the
    // program's libraries and ends before main.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_TRACE_LOADED_OBJECTS", "1");
    program.setProcessEnvironment(environment);
    program.start(folder + "/quillmark-velarix3");
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    const QByteArray libraries = program.readAllStandardOutput();
    EXPECT_TRUE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("not found")) << libraries.toStdString();
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {folder + "/Velarix 3 Manual.pdf"});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    EXPECT_EQ(pdfinfo.exitCode(), 0) << pdfinfo.readAllStandardError().toStdString();
    EXPECT_TRUE(pdfinfo.readAllStandardOutput().contains("Pages:"));

    // A second extraction writes over the read-only manual and the equal program.
    InstallSession session;
    RecordingSink sink(session);
    for (const char* name : {"ZIP_FILE_PDF_MANUAL", "ZIP_FILE_STANDALONE64"}) {
        bool wroteFile = false;
        EXPECT_EQ(ExtractPayload(name, session, folder, &sink, &wroteFile, false), 0);
        EXPECT_TRUE(wroteFile) << name;
    }
    EXPECT_TRUE(sink.errors.isEmpty()) << sink.errors.join('\n').toStdString();
    // The rewritten manual keeps its read-only 0444 mode.
    EXPECT_EQ(Status(folder + "/Velarix 3 Manual.pdf").st_mode & 07777, 0444u);
}

TEST(PayloadSet, ShippedBillOfMaterials)
{
    const QStringList report = BillOfMaterialsReport(LoadBillOfMaterials()).split('\n');
    const QStringList expected = {"quillmark-velarix3 version 3.0.6.1114", "sortwick version 1.1.2.0",
                                  "quillmark-velarix3-uninstaller version 1.0.0.2", ""};
    EXPECT_EQ(report, expected);
}

TEST(PayloadSet, EventsCounterAndCancel)
{
    const int count = PayloadEntries("ZIP_FILE_SETTINGS").size();
    ASSERT_GE(count, 3);
    InstallSession session;
    RecordingSink sink(session);
    EXPECT_EQ(ExtractPayload("ZIP_FILE_SETTINGS", session, FreshFolder(), &sink, nullptr, false), 0);
    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected << 0 << 1;
    EXPECT_EQ(sink.events, expected);
    EXPECT_EQ(session.itemCounter, count);

    InstallSession cancelled;
    RecordingSink cancelling(cancelled);
    cancelling.finishedBeforeCancel = 2;
    EXPECT_EQ(ExtractPayload("ZIP_FILE_SETTINGS", cancelled, FreshFolder(), &cancelling, nullptr, false), 0);
    // Cancel is set during the second item's finish, so exactly two items pass, each with its two
    // events.
    EXPECT_EQ(cancelling.events, QList<int>({0, 1, 0, 1}));
    EXPECT_EQ(cancelled.itemCounter, 2);

    InstallSession silent;
    const QString folder = FreshFolder();
    // A null sink is allowed; the count and the written files still match the full run.
    EXPECT_EQ(ExtractPayload("ZIP_FILE_SETTINGS", silent, folder, nullptr, nullptr, false), 0);
    EXPECT_EQ(silent.itemCounter, count);
    EXPECT_EQ(FilesUnder(folder).size(), count);
}

TEST(PayloadSet, FailuresGoToTheSession)
{
    InstallSession session;
    RecordingSink sink(session);
    // Starts true so the check below proves that the failed call resets it.
    bool wroteFile = true;
    EXPECT_EQ(ExtractPayload("ZIP_FILE_NONE", session, FreshFolder(), &sink, &wroteFile, false), 1814);
    EXPECT_FALSE(wroteFile);
    EXPECT_EQ(sink.events, QList<int>({3}));
    // On failure, currentItem names the payload itself, not an entry inside it.
    EXPECT_EQ(session.currentItem, "ZIP_FILE_NONE");

    sink.events.clear();
    EXPECT_EQ(ExtractPayload("ZIP_FILE_BROKEN", session, FreshFolder(), &sink, nullptr, false), 0x40000);
    EXPECT_EQ(sink.events, QList<int>({3}));
    EXPECT_EQ(session.currentItem, "ZIP_FILE_BROKEN");

    // A file where the setting folder belongs fails every setting of that folder, not the payload.
    const QString folder = FreshFolder();
    // A plain file named ColorFilm stands where that setting folder must be created, so none of
    // the ColorFilm files can be written.
    QFile blocker(folder + "/ColorFilm");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    sink.events.clear();
    sink.errors.clear();
    EXPECT_EQ(ExtractPayload("ZIP_FILE_SETTINGS", session, folder, &sink, nullptr, false), 0);
    EXPECT_FALSE(sink.errors.isEmpty());
    for (const QString& error : sink.errors)
        EXPECT_TRUE(error.startsWith("ColorFilm/") && error.endsWith(": 200 Couldn't create/open file"))
            << error.toStdString();
    // The session keeps the last error code even though the call as a whole returns 0.
    EXPECT_EQ(session.lastErrorCode, 0x200);
    // The other folder's settings are still written, so one failed item does not stop the payload.
    EXPECT_TRUE(FilesUnder(folder + "/BlackAndWhite").size() > 0);
}

TEST(PayloadSet, NewerProgramIsKept)
{
    const QString folder = FreshFolder();
    const QString program = folder + "/quillmark-velarix3";
    ASSERT_TRUE(QFile::copy(VELARIX_VERSION_PROBE "3-0-7-0", program));
    InstallSession session;
    bool wroteFile = true;
    EXPECT_EQ(ExtractPayload("ZIP_FILE_STANDALONE64", session, folder, nullptr, &wroteFile, false), 0);
    EXPECT_FALSE(wroteFile);
    // 196608 and 458752 equal 3×65536 + 0 and 7×65536 + 0, matching the probe's name taken two
    // parts to a word; the newer file was left in place.
    EXPECT_EQ(ReadFileVersion(program), (FileVersion {196608, 458752}));
    // With the last argument true, the payload's program replaces the newer one; 394330 equals
    // 6×65536 + 1114, matching the bill's listed version 3.0.6.1114.
    EXPECT_EQ(ExtractPayload("ZIP_FILE_STANDALONE64", session, folder, nullptr, &wroteFile, true), 0);
    EXPECT_TRUE(wroteFile);
    EXPECT_EQ(ReadFileVersion(program), (FileVersion {196608, 394330}));
}

} // namespace
