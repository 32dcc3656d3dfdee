/*
 * Checks ReadFileVersion, which takes a version from a package-metadata note in an ELF file and
 * returns it as two 32-bit halves of 16-bit parts. Small 64-bit little-endian files are built in
 * memory with Elf, Note and Metadata, written to the test home, and read back; one well-formed
 * file is patched field by field to show each malformed layout gives no version. Built programs
 * are also compared against what readelf prints, before and after strip.
 */
#include "system/FileVersion.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The note type that carries the metadata; the "other type" case shows a note of type one higher
// is ignored.
constexpr quint32 PackageNote = 0xcafe1a7e;

// 3.0.6.1114 and 7.300.65535.1114 as halves, worked out by hand.
constexpr FileVersion ProgramVersion {196608, 394330};
// For example 7.300.65535.1114 packs as 7 * 65536 + 300 = 459052 and 65535 * 65536 + 1114 =
// 4294902874.
constexpr FileVersion ProbeVersion {459052, 4294902874};

QString WriteHomeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = velarix::test::HomeFile(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template <typename T>
void Put(QByteArray& bytes, int offset, T value)
{
    // Writes sizeof(T) bytes in place, so the array must already be long enough at offset.
    qToLittleEndian(value, bytes.data() + offset);
}

QByteArray Padded(QByteArray bytes)
{
    // Note name and description are each padded to a 4-byte boundary.
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
    return bytes;
}

QByteArray Note(const QByteArray& owner, quint32 type, const QByteArray& description)
{
    QByteArray header(12, '\0');
    // The name size counts the terminating NUL, matching owner + '\0' below.
    Put<quint32>(header, 0, owner.size() + 1);
    Put<quint32>(header, 4, description.size());
    Put<quint32>(header, 8, type);
    return header + Padded(owner + '\0') + Padded(description);
}

QByteArray Metadata(const QByteArray& version)
{
    return "{\"name\":\"probe\",\"version\":\"" + version + "\"}" + '\0';
}

// A 64-bit little-endian ELF file of a header, the notes at offset 64 and a section header table
// of the null section and one note section.
QByteArray Elf(const QByteArray& notes)
{
    QByteArray header(64, '\0');
    // ELF magic, then class 2 for 64-bit and data 1 for little-endian.
    header.replace(0, 6,
                   QByteArray("\x7f"
                              "ELF\x02\x01",
                              6));
    const int tableOffset = 64 + notes.size();
    // e_shoff, e_shentsize and e_shnum: the section header table follows the notes and holds two
    // 64-byte entries.
    Put<quint64>(header, 0x28, tableOffset);
    Put<quint16>(header, 0x3a, 64);
    Put<quint16>(header, 0x3c, 2);
    // The first entry stays all zero as the null section; the second is of type 7 (SHT_NOTE)
    // covering the notes at offset 64 with alignment 4.
    QByteArray sections(128, '\0');
    Put<quint32>(sections, 64 + 4, 7);
    Put<quint64>(sections, 64 + 0x18, 64);
    Put<quint64>(sections, 64 + 0x20, notes.size());
    Put<quint64>(sections, 64 + 0x30, 4);
    return header + notes + sections;
}

std::optional<FileVersion> VersionOf(const QByteArray& bytes)
{
    return ReadFileVersion(WriteHomeFile("made.elf", bytes));
}

TEST(ReadFileVersion, ReadsTheVersionOfAWellFormedNote)
{
    const QByteArray buildId = Note("GNU", 3, QByteArray(20, '\x5a'));
    EXPECT_EQ(VersionOf(Elf(Note("FDO", PackageNote, Metadata("1.2.3.4")))), (FileVersion {65538, 196612}));
    // A GNU build-id note comes first, so the reader must step past notes of other owners.
    EXPECT_EQ(VersionOf(Elf(buildId + Note("FDO", PackageNote, Metadata("65535.0.0.65535")))),
              (FileVersion {4294901760, 65535}));
}

TEST(ReadFileVersion, MalformedFilesAndNotesHaveNoVersion)
{
    const QByteArray good = Elf(Note("FDO", PackageNote, Metadata("1.2.3.4")));
    // The section header table is the last 128 bytes of the good file.
    const int tableOffset = good.size() - 128;
    struct Case
    {
        const char* what;
        QByteArray file;
    };
    std::vector<Case> cases = {
        {"three parts", Elf(Note("FDO", PackageNote, Metadata("1.2.3")))},
        {"five parts", Elf(Note("FDO", PackageNote, Metadata("1.2.3.4.5")))},
        {"part above 65535", Elf(Note("FDO", PackageNote, Metadata("1.2.3.65536")))},
        {"not numbers", Elf(Note("FDO", PackageNote, Metadata("1.2.3.x")))},
        {"no version", Elf(Note("FDO", PackageNote, "{\"name\":\"probe\"}"))},
        {"not JSON", Elf(Note("FDO", PackageNote, "1.2.3.4"))},
        {"other owner", Elf(Note("FDX", PackageNote, Metadata("1.2.3.4")))},
        {"other type", Elf(Note("FDO", PackageNote + 1, Metadata("1.2.3.4")))},
        {"empty", QByteArray()},
        {"header only", good.left(64)},
        {"cut in the table", good.left(good.size() - 1)},
    };
    const auto patched = [&](const char* what, auto patch) {
        QByteArray file = good;
        patch(file);
        cases.push_back({what, file});
    };
    // Offset 68 is the description size of the first note, and 64 its name size, both far past the
    // section.
    patched("description beyond the section", [](QByteArray& f) { Put<quint32>(f, 68, 0xffffffff); });
    patched("name beyond the section", [](QByteArray& f) { Put<quint32>(f, 64, 0xfffffff0); });
    patched("section beyond the file", [&](QByteArray& f) { Put<quint64>(f, tableOffset + 64 + 0x20, 1 << 20); });
    // An offset of all ones makes offset plus size wrap around.
    patched("section offset overflows", [&](QByteArray& f) { Put<quint64>(f, tableOffset + 64 + 0x18, ~0ull); });
    patched("table beyond the file", [](QByteArray& f) { Put<quint64>(f, 0x28, ~0ull - 8); });
    patched("short table entries", [](QByteArray& f) { Put<quint16>(f, 0x3a, 32); });
    patched("32-bit class", [](QByteArray& f) { f[4] = 1; });
    patched("big-endian", [](QByteArray& f) { f[5] = 2; });
    // The unpatched file must read, so each failure below comes from its patch alone.
    ASSERT_TRUE(VersionOf(good));
    for (const Case& c : cases)
        EXPECT_FALSE(VersionOf(c.file)) << c.what;
}

TEST(ReadFileVersion, OtherFilesHaveNoVersion)
{
    EXPECT_FALSE(ReadFileVersion(WriteHomeFile("text.txt", "Quillmark Velarix 3.exe:196608 394330\n")));
    // The test program itself is an ELF file without the note.
    EXPECT_FALSE(ReadFileVersion(QCoreApplication::applicationFilePath())); // an ELF file without the note
    EXPECT_FALSE(ReadFileVersion(velarix::test::HomeFile("no-such-file")));
    EXPECT_FALSE(ReadFileVersion(velarix::test::TestHome()));
    const QByteArray probe = FileBytes(VELARIX_SYSTEM_PROBE);
    // Cut copies of a real stamped program, from bare magic to one byte short.
    for (qsizetype size : {qsizetype(4), qsizetype(64), probe.size() / 2, probe.size() - 1})
        EXPECT_FALSE(ReadFileVersion(WriteHomeFile("truncated", probe.left(size)))) << size;
}

// The version that readelf shows in the package-metadata note, as halves.
std::optional<FileVersion> ReadelfVersion(const QString& path)
{
    QProcess readelf;
    readelf.start("readelf", {"-n", path});
    // A readelf that does not finish in 30 seconds counts as no version.
    if (!readelf.waitForFinished(30000))
        return std::nullopt;
    static const QRegularExpression line("Packaging Metadata: (\\{.*\\})");
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(readelf.readAllStandardOutput()));
    const QStringList parts =
        QJsonDocument::fromJson(match.captured(1).toUtf8()).object().value("version").toString().split('.');
    if (parts.size() != 4)
        return std::nullopt;
    // Packs the four parts the same way the expected halves are worked out.
    return FileVersion {parts[0].toUInt() * 65536 + parts[1].toUInt(), parts[2].toUInt() * 65536 + parts[3].toUInt()};
}

void ExpectStampedVersion(const QString& program, const FileVersion& expected)
{
    EXPECT_EQ(ReadFileVersion(program), expected);
    EXPECT_EQ(ReadelfVersion(program), expected);
    const QString stripped = velarix::test::HomeFile("stripped");
    QFile::remove(stripped);
    ASSERT_TRUE(QFile::copy(program, stripped));
    ASSERT_EQ(QProcess::execute("strip", {stripped}), 0);
    // The smaller copy shows strip removed something, and the note must still be found afterwards.
    ASSERT_LT(QFile(stripped).size(), QFile(program).size());
    EXPECT_EQ(ReadFileVersion(stripped), expected);
}

TEST(ReadFileVersion, ReadsTheStampOfABuiltProgram)
{
    ExpectStampedVersion(VELARIX_SYSTEM_PROBE, ProbeVersion);
}

TEST(ReadFileVersion, ReadsTheStandaloneProgramsVersion)
{
#ifdef VELARIX_PROGRAM
    ExpectStampedVersion(VELARIX_PROGRAM, ProgramVersion);
#else
    GTEST_SKIP() << "built without the program";
#endif
}

} // namespace
