/*
 * Tests the zip reader: entry records from GetZipEntry (sanitised names, attributes by host, DOS
 * and extended times in 100-nanosecond ticks), extraction with ExtractZipEntry, and the result
 * codes for bad arguments and damaged input. Archives are built in memory by MakeZipArchive and
 * opened with OpenZipFromMemory. SetZipBaseFolder names where entries land, and each test extracts
 * into a fresh, uniquely named folder. FilesUnder then counts what is on disk, showing that no
 * stray or partial file remains.
 */
#include "installer/ZipArchive.h"
#include "installer/ZipResultText.h"

#include "ZipTestArchive.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>

namespace {

constexpr qint32 June2020 = 1592228730; // 2020-06-15 13:45:30 UTC
// The June2020 instant in ticks since 1601: (1592228730 + 11644473600) × 10,000,000.
constexpr quint64 June2020Ticks = 132367023300000000;

void UseUtc()
{
    // Fixes the process time zone to UTC; tzset is needed so the changed TZ is read again. This
    // makes the times checked after extraction independent of the machine's zone.
    qputenv("TZ", "UTC");
    tzset();
}

std::unique_ptr<ZipArchive> Open(const QByteArray& bytes)
{
    return OpenZipFromMemory(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
}

QString FreshFolder()
{
    // A UUID in the name keeps each call's folder apart, with an empty base folder inside it for
    // extraction.
    const QString folder = velarix::test::HomeFile("zip-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(folder + "/base");
    return folder;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing file reads as "<missing>", which no expected content equals, so a failed read
    // fails the comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList FilesUnder(const QString& folder)
{
    // Recurses into folders, hidden entries included, but lists only files, so empty folders are
    // not counted.
    QStringList files;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
        files << (info.isDir() ? FilesUnder(info.filePath()) : QStringList {info.filePath()});
    return files;
}

TEST(ZipArchive, NamesAreSanitised)
{
    const struct
    {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"C:\\a\\..\\x\\y.txt", "x\\y.txt"},
        {"/a/../b", "b"},
        {"../c", "../c"},
        {"a/../../x", "../x"},
        {"/etc/x", "etc/x"},
        {"\\\\server\\share\\f", "server\\share\\f"},
        {"a\\../b", "b"},
        {"a/..\\b", "b"},
        {"D:/C:/f", "f"},
        {"x/y/../z/../w", "w"},
        {"ColorFilm/Portrait__Warm.f1s", "ColorFilm/Portrait__Warm.f1s"},
    };
    QList<ZipTestEntry> entries;
    for (const auto& c : cases)
        entries.append(ZipTestEntry(c.stored, "data"));
    const QByteArray bytes = MakeZipArchive(entries);
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    for (int i = 0; i < std::ssize(cases); ++i) {
        ZipEntry entry;
        ASSERT_EQ(GetZipEntry(archive.get(), i, &entry), ZipOk) << i;
        EXPECT_EQ(entry.name, QString::fromUtf8(cases[i].expected)) << cases[i].stored;
        EXPECT_EQ(entry.index, i);
    }
}

TEST(ZipArchive, ResultTexts)
{
    const struct
    {
        int code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {0x100, "Culdn't duplicate handle"},
        {0x200, "Couldn't create/open file"},
        {0x300, "Failed to allocate memory"},
        {0x400, "Error writing to file"},
        {0x500, "File not found in the zipfile"},
        {0x600, "Still more data to unzip"},
        {0x700, "Zipfile is corrupt or not a zipfile"},
        {0x800, "Error reading file"},
        {0x1000, "Correct password required"},
        {0x10000, "Caller: faulty arguments"},
        {0x20000, "Caller: can only get memory of a memory zipfile"},
        {0x30000, "Caller: not enough space allocated for memory zipfile"},
        {0x40000, "Caller: there was a previous error"},
        {0x50000, "Caller: additions to the zip have already been ended"},
        {0x60000, "Zip-bug: the anticipated size turned out wrong"},
        {0x70000, "Caller: the file had already been partially unzipped"},
        {0x80000, "Caller: mixing creation and opening of zip"},
        {0x1000000, "Zip-bug: internal initialisation not completed"},
        {0x2000000, "Zip-bug: trying to seek the unseekable"},
        {0x4000000, "Zip-bug: tried to change mind, but not allowed"},
        {0x5000000, "Zip-bug: an internal error during flation"},
        {0x123, "unknown zip result code"},
        {-1, "unknown zip result code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZipResultText(c.code), QString::fromUtf8(c.text)) << c.code;

    // A null archive is rejected with ZipBadArguments, and code 1 reads as the same text as
    // 0x10000.
    EXPECT_EQ(CloseZipArchive(nullptr), ZipBadArguments);
    EXPECT_EQ(ZipResultText(1), "Caller: faulty arguments");
}

// A DOS time packs hours << 11 | minutes << 5 | seconds / 2, and a date packs (year − 1980) << 9 |
// month << 5 | day. So 28079 = 13 << 11 | 45 << 5 | 15 is 13:45:30, and 20687 = 40 << 9 | 6 << 5 |
// 15 is 2020-06-15.
TEST(ZipArchive, DosAndUnixTimes)
{
    const struct
    {
        quint16 time;
        quint16 date;
        quint64 expected;
    } cases[] = {
        {0, 33, 119600064000000000},                                                  // 1980-01-01 00:00:00
        {28079, 20687, June2020Ticks},                                                // 2020-06-15 13:45:30
        {49021, 65439, 159992927980000000},                                           // 2107-12-31 23:59:58
        {(23 << 11) | (59 << 5) | 29, (20 << 9) | (2 << 5) | 29, 125963423980000000}, // 2000-02-29 23:59:58
    };
    for (const auto& c : cases)
        EXPECT_EQ(DosDateTimeToFileTime(c.time, c.date), c.expected) << c.date << " " << c.time;

    // Unix time 0 is 11644473600 seconds after 1601, and one second earlier is 10,000,000 ticks
    // less.
    EXPECT_EQ(UnixTimeToFileTime(0), 116444736000000000u);
    EXPECT_EQ(UnixTimeToFileTime(-1), 116444735990000000u);
    EXPECT_EQ(UnixTimeToFileTime(June2020), June2020Ticks);
}

// Hosts 0 and 11 keep the low attribute bits (0x87 loses 0x80), and the read-only bit 0x01
// extracts as 0444, else 0644. Host 3 takes the Unix mode from the upper 16 bits and extracts it
// as given. It reports 0x21 when the owner cannot write, else 0x20.
TEST(ZipArchive, EntryRecordsTakeAttributesByHostAndTimes)
{
    UseUtc();
    const struct
    {
        int host;
        quint32 external;
        quint32 attributes;
        mode_t mode;
    } cases[] = {
        {0, 0x21, 0x21, 0444},           {0, 0x80 | 0x07, 0x07, 0444},    {0, 0x20, 0x20, 0644},
        {11, 0x20, 0x20, 0644},          {11, 0x23, 0x23, 0444},          {3, 0100755u << 16, 0x20, 0755},
        {3, 0100644u << 16, 0x20, 0644}, {3, 0100444u << 16, 0x21, 0444}, {3, 0100600u << 16, 0x20, 0600},
    };
    QList<ZipTestEntry> entries;
    for (int i = 0; i < std::ssize(cases); ++i)
        entries.append(ZipTestEntry("f" + QByteArray::number(i), "x", cases[i].host, cases[i].external, 28079, 20687));
    entries.append(ZipTestEntry("dir/", "", 3, 040755u << 16, 28079, 20687));
    entries.append(ZipTestEntry("stamped", "y", 3, 0100644u << 16, 0, 33, June2020 + 3600));
    const QByteArray bytes = MakeZipArchive(entries);
    auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    const QString folder = FreshFolder();
    SetZipBaseFolder(folder + "/base", archive.get());

    for (int i = 0; i < std::ssize(cases); ++i) {
        ZipEntry entry;
        ASSERT_EQ(GetZipEntry(archive.get(), i, &entry), ZipOk);
        EXPECT_EQ(entry.attributes, cases[i].attributes) << i;
        // With no extended time, both access and modification come from the DOS stamp.
        EXPECT_EQ(entry.modificationTime, June2020Ticks) << i;
        EXPECT_EQ(entry.accessTime, June2020Ticks) << i;
        ASSERT_EQ(ExtractZipEntry(archive.get(), i, entry.name), ZipOk) << i;
        struct stat status
        {
        };
        ASSERT_EQ(stat(QFile::encodeName(folder + "/base/" + entry.name).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, cases[i].mode) << i;
        // The file on disk gets the entry's time in whole seconds.
        EXPECT_EQ(status.st_mtim.tv_sec, June2020) << i;
    }
    ZipEntry directory;
    ASSERT_EQ(GetZipEntry(archive.get(), std::ssize(cases), &directory), ZipOk);
    // A name ending in "/" with a Unix directory mode reads as directory plus archive.
    EXPECT_EQ(directory.attributes, ZipAttributeDirectory | ZipAttributeArchive);
    ZipEntry stamped;
    ASSERT_EQ(GetZipEntry(archive.get(), std::ssize(cases) + 1, &stamped), ZipOk);
    // stamped's DOS fields say 1980-01-01, yet the extended time an hour after June2020 wins, for
    // creation too.
    EXPECT_EQ(stamped.modificationTime, June2020Ticks + 3600 * 10'000'000ull);
    EXPECT_EQ(stamped.creationTime, June2020Ticks + 3600 * 10'000'000ull);
    EXPECT_EQ(CloseZipArchive(std::move(archive)), ZipOk);
}

TEST(ZipArchive, ExtendedTimestampIsFoundAndReadWithinItsBlock)
{
    UseUtc();
    // The flags byte announces three times, but the block length of 5 leaves room for only one
    // four-byte time after it.
    const QByteArray utModificationOnly = QByteArray("UT\x05\x00\x07", 5) + QByteArray("\x01\x00\x00\x00", 4);
    ZipTestEntry afterLongBlock("long", "x", 3, 0100644u << 16, 28079, 20687, 7200);
    // An unrelated 300-byte block of 'U' bytes comes first. The reader must step over it by its
    // length, not take a 'U' inside it for the start of a timestamp.
    afterLongBlock.extraBefore = QByteArray("ab\x2c\x01", 4) + QByteArray(300, 'U');
    ZipTestEntry truncated("truncated", "x", 3, 0100644u << 16, 28079, 20687);
    truncated.extraBefore = utModificationOnly;
    const QByteArray bytes = MakeZipArchive({afterLongBlock, truncated});
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    ZipEntry entry;
    ASSERT_EQ(GetZipEntry(archive.get(), 0, &entry), ZipOk);
    EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(7200));
    EXPECT_EQ(entry.creationTime, UnixTimeToFileTime(7200));
    // Flags name three times, the block holds one: the others keep the DOS time.
    ASSERT_EQ(GetZipEntry(archive.get(), 1, &entry), ZipOk);
    EXPECT_EQ(entry.modificationTime, UnixTimeToFileTime(1));
    EXPECT_EQ(entry.accessTime, June2020Ticks);
}

TEST(ZipArchive, CountCacheAndFaultyArguments)
{
    const QByteArray bytes =
        MakeZipArchive({ZipTestEntry("a", "1"), ZipTestEntry("b", "22"), ZipTestEntry("c/d", "333")});
    auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    ZipEntry entry;
    // Index -1 asks for the count: index gets 3 and the name stays empty.
    ASSERT_EQ(GetZipEntry(archive.get(), -1, &entry), ZipOk);
    EXPECT_EQ(entry.index, 3);
    EXPECT_TRUE(entry.name.isEmpty());
    // Out-of-order and repeated indices must each give the right entry, with sizes 1 to 3 matching
    // the contents.
    for (const int index : {2, 0, 1, 1, 2}) {
        ASSERT_EQ(GetZipEntry(archive.get(), index, &entry), ZipOk);
        EXPECT_EQ(entry.name, QStringList({"a", "b", "c/d"}).at(index));
        EXPECT_EQ(entry.uncompressedSize, static_cast<quint32>(index + 1));
    }
    // -2, one past the end and far past it are all refused, for reading and extracting alike.
    for (const int index : {-2, 3, 100}) {
        EXPECT_EQ(GetZipEntry(archive.get(), index, &entry), ZipBadArguments);
        EXPECT_EQ(ExtractZipEntry(archive.get(), index, "x"), ZipBadArguments);
    }
    EXPECT_EQ(GetZipEntry(nullptr, 0, &entry), ZipBadArguments);
    EXPECT_EQ(ExtractZipEntry(nullptr, 0, "x"), ZipBadArguments);
    EXPECT_EQ(CloseZipArchive(std::move(archive)), ZipOk);
}

TEST(ZipArchive, EntriesAreExtractedIntoNewFolders)
{
    const QByteArray big(100'000, 'q');
    const QByteArray bytes =
        MakeZipArchive({ZipTestEntry("ColorFilm/Portrait__Warm.f1s", "setting"), ZipTestEntry("a\\b\\big.bin", big)});
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    const QString folder = FreshFolder();
    // A trailing slash on the base folder is accepted. Backslashes in a name make folders, so
    // a\b\big.bin lands in a/b.
    SetZipBaseFolder(folder + "/base/", archive.get());
    ZipEntry entry;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(GetZipEntry(archive.get(), i, &entry), ZipOk);
        EXPECT_EQ(ExtractZipEntry(archive.get(), i, entry.name), ZipOk);
    }
    EXPECT_EQ(ReadFile(folder + "/base/ColorFilm/Portrait__Warm.f1s"), "setting");
    EXPECT_EQ(ReadFile(folder + "/base/a/b/big.bin"), big);
    // Exactly two files means no temporary file was left beside them.
    EXPECT_EQ(FilesUnder(folder).size(), 2);
}

TEST(ZipArchive, NamesLeavingTheBaseFolderAreRefused)
{
    const QByteArray bytes = MakeZipArchive(
        {ZipTestEntry("../x", "evil"), ZipTestEntry("a/../../x", "evil"), ZipTestEntry("/etc/x", "evil")});
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    const QString folder = FreshFolder();
    SetZipBaseFolder(folder + "/base", archive.get());
    const char* names[] = {"../x", "a/../../x", "/etc/x", "..\\x", "a\\..\\..\\x", "\\x", "C:x", "..", ""};
    // Names handed to ExtractZipEntry directly are checked too: parent steps, absolute paths, a
    // drive letter, ".." and the empty name are all refused, whichever entry i % 3 points at.
    for (int i = 0; i < std::ssize(names); ++i)
        EXPECT_EQ(ExtractZipEntry(archive.get(), i % 3, names[i]), ZipCantCreateFile) << names[i];
    ZipEntry entry;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(GetZipEntry(archive.get(), i, &entry), ZipOk);
        const int result = ExtractZipEntry(archive.get(), i, entry.name);
        // With the stored, sanitised names, "../x" is refused twice and "etc/x" extracts inside
        // base.
        EXPECT_TRUE(result == ZipOk || result == ZipCantCreateFile) << result;
    }
    for (const QString& file : FilesUnder(folder))
        EXPECT_TRUE(file.startsWith(folder + "/base/")) << file.toStdString();
    EXPECT_EQ(ReadFile(folder + "/base/etc/x"), "evil");
}

TEST(ZipArchive, EntryWithoutANameIsReadAndRefused)
{
    // One stored entry "data" whose name is 0 bytes long in both headers, written by hand.
    const QByteArray bytes("PK\x03\x04\x0a\x00\x00\x00\x00\x00\x00\x00\x21\x00\x63\xf3\xf3\xad\x04\x00\x00\x00"
                           "\x04\x00\x00\x00\x00\x00\x00\x00"
                           "data"
                           "PK\x01\x02\x1e\x03\x0a\x00\x00\x00\x00\x00\x00\x00\x21\x00\x63\xf3\xf3\xad\x04\x00"
                           "\x00\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa4\x81"
                           "\x00\x00\x00\x00"
                           "PK\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00\x2e\x00\x00\x00\x22\x00\x00\x00\x00\x00",
                           102);
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    const QString folder = FreshFolder();
    SetZipBaseFolder(folder + "/base", archive.get());
    ZipEntry entry;
    ASSERT_EQ(GetZipEntry(archive.get(), 0, &entry), ZipOk);
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(entry.uncompressedSize, 4u);
    // The empty name reads fine, but extraction refuses it and writes nothing.
    EXPECT_EQ(ExtractZipEntry(archive.get(), 0, entry.name), ZipCantCreateFile);
    EXPECT_EQ(FilesUnder(folder), QStringList());
}

TEST(ZipArchive, ReadOnlyFileIsReplacedByALaterExtraction)
{
    const QByteArray bytes = MakeZipArchive({ZipTestEntry("manual.pdf", "new", 3, 0100444u << 16)});
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    const QString folder = FreshFolder();
    SetZipBaseFolder(folder + "/base", archive.get());
    ASSERT_EQ(ExtractZipEntry(archive.get(), 0, "manual.pdf"), ZipOk);
    // The earlier copy is replaced even after its mode is cut to owner-read only, and no second
    // file appears beside it.
    QFile(folder + "/base/manual.pdf").setPermissions(QFile::ReadOwner);
    EXPECT_EQ(ExtractZipEntry(archive.get(), 0, "manual.pdf"), ZipOk);
    EXPECT_EQ(ReadFile(folder + "/base/manual.pdf"), "new");
    EXPECT_EQ(FilesUnder(folder).size(), 1);
}

// An archive whose entry "f" fails: the old file stays whole and no partial file is left.
void ExpectFailedEntryKeepsOldFile(const QByteArray& bytes, int expected)
{
    const auto archive = Open(bytes);
    ASSERT_TRUE(archive);
    const QString folder = FreshFolder();
    SetZipBaseFolder(folder + "/base", archive.get());
    QFile old(folder + "/base/f");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    EXPECT_EQ(ExtractZipEntry(archive.get(), 0, "f"), expected);
    EXPECT_EQ(ReadFile(folder + "/base/f"), "old");
    // A single file means no partial or temporary file was left on failure.
    EXPECT_EQ(FilesUnder(folder).size(), 1);
}

TEST(ZipArchive, DamagedArchivesGiveTheirCodes)
{
    const QByteArray content = QByteArray(50'000, 'z') + QByteArray::number(1234567);
    const QByteArray good = MakeZipArchive({ZipTestEntry("f", content)});

    // Empty input, a bare "PK", half an archive, one missing its last 22 bytes (the
    // end-of-central-directory record's fixed size) and all zeros fail to open. Each sets
    // LastZipResult to ZipCantCreateFile.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("PK"), good.left(good.size() / 2),
                                    good.left(good.size() - 22), QByteArray(1000, '\0')}) {
        EXPECT_FALSE(Open(bytes)) << bytes.size();
        EXPECT_EQ(LastZipResult(), ZipCantCreateFile);
    }

    // A field changed alike in the local and the central header, so that the headers agree.
    const auto withField = [&good](int localOffset, int centralOffset, char delta) {
        QByteArray bytes = good;
        for (const qsizetype at :
             {LocalHeaderOffset(good, "f") + localOffset, CentralHeaderOffset(good, "f") + centralOffset})
            bytes[at] = static_cast<char>(bytes[at] + delta);
        return bytes;
    };
    ExpectFailedEntryKeepsOldFile(withField(14, 16, 1), ZipInflateFailed);  // CRC
    ExpectFailedEntryKeepsOldFile(withField(22, 24, 1), ZipInflateFailed);  // size one more
    ExpectFailedEntryKeepsOldFile(withField(22, 24, -1), ZipInflateFailed); // size one less

    QByteArray badData = good;
    // Data starts after the 30-byte local header and the one-byte name "f"; eight of its bytes are
    // inverted.
    const qsizetype data = LocalHeaderOffset(good, "f") + 30 + 1;
    for (qsizetype i = data; i < data + 8; ++i)
        badData[i] = static_cast<char>(badData[i] ^ 0xff);
    ExpectFailedEntryKeepsOldFile(badData, ZipInflateFailed);

    QByteArray badHeader = good;
    // Spoiling the local header's signature still lets the archive open from its central
    // directory, but reading or extracting the entry gives ZipCorrupt.
    badHeader[LocalHeaderOffset(good, "f")] = 'X';
    const auto archive = Open(badHeader);
    ASSERT_TRUE(archive);
    ZipEntry entry;
    EXPECT_EQ(GetZipEntry(archive.get(), 0, &entry), ZipCorrupt);
    EXPECT_EQ(ExtractZipEntry(archive.get(), 0, "f"), ZipCorrupt);
}

TEST(ZipArchive, EncryptedEntryNeedsAPassword)
{
    ZipTestEntry entry("f", "secret");
    entry.password = "pw";
    // No password is supplied, so extraction stops with ZipPasswordRequired and the old file
    // stays.
    ExpectFailedEntryKeepsOldFile(MakeZipArchive({entry}), ZipPasswordRequired);
}

} // namespace
