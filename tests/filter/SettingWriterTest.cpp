/*
 * Tests the writing side of the setting format. WriteSettingFile and SettingToXmlString must give
 * the golden file's bytes and its text form, and must stamp the filter name taken from a running
 * filter when none is given. A failed write, a character that XML cannot hold, a missing or
 * read-only folder and a folder swapped during the write must leave the old file, or the string,
 * as it was. FailingFileWriter breaks one step of SafeFileWriter to make such failures. A replaced
 * file must keep its permission bits under any umask.
 */
#include "filter/SettingWriter.h"
#include "filter/GeneralFilter.h"
#include "filter/SafeFileWriter.h"
#include "system/ReplacementFile.h"
#include "tests/filter/SettingFixtures.h"
#include "tests/filter/TestFilter.h"
#include "tests/support/SwappableFolder.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/host/TestHostAdapter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

QString FileFormAsString(const QByteArray& fileBytes)
{
    // The first two bytes (the byte order mark) are skipped, and the rest is read as UTF-16 code
    // units in host byte order. The XML declaration is then replaced so the text can be compared
    // with the string form, which has no encoding.
    QString text(reinterpret_cast<const QChar*>(fileBytes.constData() + 2), (fileBytes.size() - 2) / 2);
    text.replace(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"),
                 QStringLiteral("<?xml version=\"1.0\"?>"));
    return text;
}

enum class FailingStep
{
    Open,
    Write,
    Flush,
    Commit,
};

// Fails one step the way a full disk or a vanished folder would.
class FailingFileWriter : public SafeFileWriter
{
public:
    explicit FailingFileWriter(FailingStep step)
        : failing(step)
    {
    }

protected:
    // Each override fails only its own step and otherwise runs the base step unchanged.
    bool Open(ReplacementFile& file) override { return failing != FailingStep::Open && SafeFileWriter::Open(file); }
    bool Write(ReplacementFile& file, const QByteArray& bytes) override
    {
        if (failing == FailingStep::Write) {
            // Half the bytes are written before failing, so a partly written replacement exists
            // and must still never reach the target.
            file.Write(bytes.left(bytes.size() / 2));
            return false;
        }
        return SafeFileWriter::Write(file, bytes);
    }
    bool Flush(ReplacementFile& file) override { return failing != FailingStep::Flush && SafeFileWriter::Flush(file); }
    bool Commit(ReplacementFile& file) override
    {
        return failing != FailingStep::Commit && SafeFileWriter::Commit(file);
    }

private:
    FailingStep failing;
};

class SettingWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFixtureKeys();
        ASSERT_TRUE(folder.isValid());
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(SettingWriter, WritesTheFileFormatByteForByteOverAnOldFile)
{
    const QString path = folder.filePath("Travel__Dusk.f1s");
    // 5000 bytes is longer than the new content, so any tail left from the old file would show in
    // the byte comparison.
    ASSERT_TRUE(WriteAll(path, QByteArray(5000, 'x')));

    ASSERT_TRUE(WriteSettingFile(path, FixtureMap(), "ColorFilm"));

    const QByteArray golden = ReadAll(TestDataPath("LanguagesAndValues.f1s"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(ReadAll(path), golden);
}

// The setting file's folder is swapped for a link to another folder after the file was judged and
// before the new file takes its place: the file is written in the folder it judged, under whatever
// name that folder now has, and nothing lands in the other one.
TEST_F(SettingWriter, StaysInTheFolderItJudgedWhenTheFolderIsSwappedForALink)
{
    const velarix::test::SwappedReplacement outcome = velarix::test::ReplaceWhileSwapped(
        folder.filePath("settings"), "Travel__Dusk.f1s", "old",
        [](const QString& path) { return WriteSettingFile(path, FixtureMap(), "ColorFilm"); });

    // The swap took place and the write succeeded. The other folder gained no entries, and the
    // judged folder holds only the setting file, with the golden content.
    EXPECT_TRUE(outcome.swapped);
    EXPECT_TRUE(outcome.replaced);
    EXPECT_EQ(outcome.otherEntries, QStringList());
    EXPECT_EQ(outcome.folderEntries, QStringList {"Travel__Dusk.f1s"});
    EXPECT_EQ(outcome.contents, ReadAll(TestDataPath("LanguagesAndValues.f1s")));
}

TEST_F(SettingWriter, StringFormLacksOnlyTheByteOrderMarkAndTheEncoding)
{
    QString document;
    ASSERT_TRUE(SettingToXmlString(&document, FixtureMap(), "ColorFilm"));

    EXPECT_TRUE(document.startsWith("<?xml version=\"1.0\"?>\n<setting set=\"Velarix 3\""));
    EXPECT_EQ(document, FileFormAsString(ReadAll(TestDataPath("LanguagesAndValues.f1s"))));
}

TEST_F(SettingWriter, MapWithoutLanguagesOrParametersWritesEmptyElements)
{
    QString document;
    ASSERT_TRUE(SettingToXmlString(&document, ParameterMap(), "BlackAndWhite"));

    // An empty map gives self-closing languages and parameters elements, indented by four spaces,
    // with a final newline.
    EXPECT_EQ(document, "<?xml version=\"1.0\"?>\n"
                        "<setting set=\"Velarix 3\" filter=\"BlackAndWhite\" qmxml_version=\"1\">\n"
                        "    <languages/>\n"
                        "    <parameters/>\n"
                        "</setting>\n");
}

TEST_F(SettingWriter, FormsWithoutAClassNameStampTheRunsFilterAndNeedARun)
{
    const QString path = folder.filePath("A__B.f1s");
    QString document = "unchanged";
    // With no filter name given and no filter running, both forms fail; no file appears and the
    // string keeps its old value.
    EXPECT_FALSE(WriteSettingFile(path, ParameterMap()));
    EXPECT_FALSE(SettingToXmlString(&document, ParameterMap()));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(document, "unchanged");

    TestHostAdapter host(4, 4, 1, 3);
    // The shared_ptr deletes the filter with DeleteGeneralFilter; while it is alive, forms without
    // a filter name stamp its name, "TestFilter".
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&host, 1, MakeTestFilter), DeleteGeneralFilter);
    ASSERT_TRUE(run);
    ASSERT_TRUE(WriteSettingFile(path, ParameterMap()));
    ASSERT_TRUE(SettingToXmlString(&document, ParameterMap()));

    const QString expected = "<?xml version=\"1.0\"?>\n"
                             "<setting set=\"Velarix 3\" filter=\"TestFilter\" qmxml_version=\"1\">\n"
                             "    <languages/>\n"
                             "    <parameters/>\n"
                             "</setting>\n";
    EXPECT_EQ(document, expected);
    EXPECT_EQ(FileFormAsString(ReadAll(path)), expected);
}

TEST_F(SettingWriter, FailedWriteAnswersFalseAndKeepsTheOldFile)
{
    const QString path = folder.filePath("Old.f1s");
    const QByteArray old("the old setting");
    // For each failing step the old file is written again, and after the failure it must still
    // hold its bytes, with no leftover file beside it in the folder.
    for (const FailingStep step : {FailingStep::Open, FailingStep::Write, FailingStep::Flush, FailingStep::Commit}) {
        ASSERT_TRUE(WriteAll(path, old));
        FailingFileWriter writer(step);

        EXPECT_FALSE(WriteSettingFile(path, FixtureMap(), "ColorFilm", writer)) << int(step);
        EXPECT_EQ(ReadAll(path), old) << int(step);
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {"Old.f1s"}) << int(step);
    }
}

TEST_F(SettingWriter, CharacterThatXmlCannotHoldAnswersFalseAndKeepsTheOldFile)
{
    const QString path = folder.filePath("Old.f1s");
    ASSERT_TRUE(WriteAll(path, "old"));
    ParameterMap map = FixtureMap();
    // U+0007 cannot appear in an XML 1.0 document, so both the file form and the string form
    // refuse the map.
    map.insert(KeySEls, QVariantMap {{"en_US", QString("bell\x07")}});

    EXPECT_FALSE(WriteSettingFile(path, map, "ColorFilm"));
    EXPECT_EQ(ReadAll(path), "old");
    QString document = "unchanged";
    EXPECT_FALSE(SettingToXmlString(&document, map, "ColorFilm"));
    EXPECT_EQ(document, "unchanged");
}

TEST_F(SettingWriter, MissingFolderAnswersFalseAndCreatesNothing)
{
    const QString missing = folder.filePath("missing");

    // The writer must not create the folder it was asked to write into.
    EXPECT_FALSE(WriteSettingFile(missing + "/A__B.f1s", FixtureMap(), "ColorFilm"));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SettingWriter, ReadOnlyFolderAnswersFalseAndKeepsTheOldFile)
{
    // The check runs without privileges, because root can write into a folder that has no write
    // bit.
    velarix::test::RunUnprivileged([](const QString& folder) {
        const QString path = folder + "/Old.f1s";
        ASSERT_TRUE(WriteAll(path, "old"));
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));

        EXPECT_FALSE(WriteSettingFile(path, FixtureMap(), "ColorFilm"));
        EXPECT_EQ(ReadAll(path), "old");
        // Write permission is given back so the temporary folder can be removed afterwards.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
}

// A setting file replaced keeps its permission bits exactly, whatever the umask of the program
// that saves it, as the file it replaces had them.
TEST_F(SettingWriter, ReplacedFileKeepsItsPermissionBitsWhateverTheUmask)
{
    const struct
    {
        mode_t umask;
        mode_t target;
    } rows[] = {{022, 0664}, {077, 0644}};
    for (const auto& row : rows) {
        const QString path = folder.filePath("Kept.f1s");
        ASSERT_TRUE(WriteAll(path, "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), row.target), 0);
        // umask returns the previous mask, which is restored right after the write and before any
        // assertion can leave the loop.
        const mode_t before = ::umask(row.umask);

        const bool written = WriteSettingFile(path, FixtureMap(), "ColorFilm");
        ::umask(before);

        struct stat status
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_TRUE(written) << std::oct << row.umask;
        // Masking with 07777 keeps the permission bits together with setuid, setgid and sticky,
        // and drops the file type bits.
        EXPECT_EQ(status.st_mode & 07777, row.target) << std::oct << row.umask;
    }
}
