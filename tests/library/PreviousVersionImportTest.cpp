/*
 * Checks the import of the previous version's Color Film settings into the current version's
 * folder. The fixture empties both folders before each test and recreates only the new one. AddOld
 * fills the old folder, and RunImport drives the preferences dialog's doUpdate while counting
 * newUserSettingsAdded signals. Each report arrives through the recorded prompts as HTML, which
 * tests compare whole against the headings below. A per-filter QSettings flag records that the
 * import has run, and later runs report under the repeated headings. ImportPreviousVersionSettings
 * and DecodeSettingText are also called directly.
 */
#include "library/PreviousVersionImport.h"
#include "core/parameters/FourCharCode.h"
#include "core/parameters/MetaKeys.h"
#include "filter/SettingReader.h"
#include "library/PreferencesDialog.h"
#include "system/Folders.h"
#include "tests/library/LibraryFixture.h"
#include "tests/support/LongNames.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTextDocument>

namespace {

// Each report section starts with one of these headings, failures before imports. Every file name
// follows as " name<br>", and an extra <br> closes the section.
const QString FailedFirst = "<p style=\"font-size : large;\">The automated settings upgrader failed on the following "
                            "settings:</p><br>";
const QString FailedAgain = "<p style=\"font-size : large;\">The following settings could not be upgraded:</p><br>";
const QString ImportedFirst = "<p style=\"font-size : large;\">The following settings were automatically "
                              "upgraded:</p><br>";
const QString ImportedAgain = "<p style=\"font-size : large;\">The following settings were upgraded "
                              "successfully:</p><br>";
// Shown alone when a run imports nothing; on a repeated run with failures it follows the failure
// list.
const QString NothingNew = "<p style=\"font-size : large;\">No new settings were found.</p><br>";

// A previous-version setting named on its root element with one Color Film value.
QString OldSetting(const QString& name, int grainAmount)
{
    // The name goes on the root element, which the import turns into the setting's KeySEna name.
    // The one parameter is keyed by FourCharCode's string form, the same key the test reads back
    // from the imported copy.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<setting name=\"%1\" category=\"Old\"><parameters>"
                          "<param keyid=\"%2\">%3</param></parameters></setting>")
        .arg(name)
        .arg(FourCharCode("CGgo"))
        .arg(grainAmount);
}

// UTF-16 little-endian with a leading byte-order mark, so the import is checked on files that are
// not UTF-8.
QByteArray Utf16WithMark(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// Creates or truncates the file. A failed ASSERT_TRUE here returns only from this helper, so the
// calling test still goes on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A missing or unreadable file reads as an empty array.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Points at the old and new ColorFilm folders under the user data folder.
class ImportTest : public FilterRunTest
{
protected:
    ImportTest()
        : oldFolder(GetUserDataFolder() + "/Quillmark/Velarix 2/ColorFilm")
        , newFolder(GetUserDataFolder() + "/Quillmark/Velarix 3/ColorFilm")
    {
        // Both trees are removed so files from an earlier test cannot leak in; only tests that
        // delete the new folder themselves see it missing.
        QDir(oldFolder).removeRecursively();
        QDir(newFolder).removeRecursively();
        QDir().mkpath(newFolder); // as the user tree does
    }

    // The old folder is created only on first use, so a test that adds nothing runs with no old
    // folder at all.
    void AddOld(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(oldFolder);
        Write(oldFolder + "/" + name, bytes);
    }

    // Runs the import as the filter dialog does; the signal count.
    int RunImport()
    {
        PreferencesDialog dialog;
        // Connected before doUpdate, so a signal emitted during the import is counted. Runs that
        // write files give one signal, runs that write none give zero.
        QSignalSpy added(&dialog, &PreferencesDialog::newUserSettingsAdded);
        dialog.doUpdate();
        // Any wait cursor pushed during the import must be popped again on every path, failures
        // included.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return added.count();
    }

    // A default-constructed QSettings reads the application's own store, where the import keeps
    // this per-filter flag.
    static bool Imported() { return QSettings().value("FilterDialog/ColorFilm/User Settings Imported").toBool(); }

    // Hidden files are included, so a copied dot-file would show. Name order is case-sensitive, so
    // upper-case names sort before lower-case ones.
    QStringList NewFiles() const { return QDir(newFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QString oldFolder;
    QString newFolder;
};

// Mixes files the import must take (UTF-8, UTF-16 with a mark, an upper-case extension, a name
// with HTML specials) with files it must fail or skip: text that is no setting, a name the new
// folder already has, another extension, a hidden file and a directory.
TEST_F(ImportTest, FirstRunImportsReportsAndSkips)
{
    AddOld("a.f1s", OldSetting("Dusk", 34).toUtf8());
    AddOld("B.f1s", Utf16WithMark(OldSetting("Morning", 12)));
    AddOld("C.F1S", OldSetting("Caf\u00E9", 5).toUtf8());
    AddOld("R&D <1>.f1s", OldSetting("Lab", 7).toUtf8());
    AddOld("Broken.f1s", "this is no setting");
    AddOld("Kept.f1s", OldSetting("Old kept", 1).toUtf8());
    AddOld("Notes.txt", OldSetting("Notes", 1).toUtf8());
    AddOld(".Hidden.f1s", OldSetting("Hidden", 1).toUtf8());
    QDir().mkpath(oldFolder + "/Folder.f1s");
    // Kept.f1s already exists in the new folder, so the import must keep the user's file and list
    // it neither as imported nor as failed.
    Write(newFolder + "/Kept.f1s", "the user's own");

    EXPECT_EQ(RunImport(), 1);

    // The run gives one report, with the product caption, shown after the wait cursor is gone.
    ASSERT_EQ(prompts.reports.size(), 1u);
    EXPECT_EQ(prompts.reports[0].title, "Velarix 3");
    EXPECT_FALSE(prompts.reports[0].waitCursorShown);
    const QString report = prompts.reports[0].html;
    // Names are HTML-escaped and sorted by code unit, upper case first: B, C and R come before a.
    EXPECT_EQ(report.toStdString(), (FailedFirst + " Broken.f1s<br><br>" + ImportedFirst +
                                     " B.f1s<br> C.F1S<br> R&amp;D &lt;1&gt;.f1s<br> a.f1s<br><br>")
                                        .toStdString());
    // Rendering the HTML turns the escapes back into the file's real name.
    QTextDocument shown;
    shown.setHtml(report);
    EXPECT_TRUE(shown.toPlainText().contains("R&D <1>.f1s"));

    // Besides Kept.f1s only the four imported files are there; Broken, Notes.txt, .Hidden.f1s and
    // the Folder.f1s directory were not copied.
    EXPECT_EQ(NewFiles(), QStringList({"B.f1s", "C.F1S", "Kept.f1s", "R&D <1>.f1s", "a.f1s"}));
    EXPECT_EQ(Read(newFolder + "/Kept.f1s"), "the user's own");
    EXPECT_TRUE(Imported());

    // The copy is written in the current format: the old root name becomes KeySEna, and the
    // parameter keeps its value 34.
    ParameterMap written;
    ASSERT_TRUE(LoadSettingFile(newFolder + "/a.f1s", &written));
    EXPECT_EQ(written.value(KeySEna).toString(), "Dusk");
    EXPECT_EQ(written.value(FourCharCode("CGgo")).toInt(), 34);
    // The accented name, read from UTF-8 input, comes through conversion unchanged.
    ParameterMap accented;
    ASSERT_TRUE(LoadSettingFile(newFolder + "/C.F1S", &accented));
    EXPECT_EQ(accented.value(KeySEna).toString(), "Caf\u00E9");
}

// Settings of names as long as a folder takes are imported under their names.
TEST_F(ImportTest, SettingsOfLongNamesAreImported)
{
    QStringList names;
    // Each name already ends in .f1s and becomes a file of that name in the old folder.
    for (const QString& name : velarix::test::LongNames(".f1s")) {
        AddOld(name, OldSetting("Long", 3).toUtf8());
        names << name;
    }
    // Sorted to match NewFiles, which lists in name order.
    names.sort();

    EXPECT_EQ(RunImport(), 1);

    EXPECT_EQ(NewFiles(), names);
    ASSERT_EQ(prompts.reports.size(), 1u);
    // On a first run a failure would bring the FailedFirst heading, whose text contains "failed".
    EXPECT_FALSE(prompts.reports[0].html.contains("failed")) << prompts.reports[0].html.toStdString();
}

TEST_F(ImportTest, SecondRunFindsNothingNew)
{
    AddOld("Dusk.f1s", Utf16WithMark(OldSetting("Dusk", 34)));
    EXPECT_EQ(RunImport(), 1);
    // Kept so the test can show that the second run leaves an existing copy untouched.
    const QByteArray first = Read(newFolder + "/Dusk.f1s");

    // Nothing is new: no signal, and the report is the NothingNew heading alone.
    EXPECT_EQ(RunImport(), 0);
    ASSERT_EQ(prompts.reports.size(), 2u);
    EXPECT_EQ(prompts.reports[1].html.toStdString(), NothingNew.toStdString());
    EXPECT_EQ(Read(newFolder + "/Dusk.f1s"), first);

    // A setting the user deleted since comes back, reported in the repeated form.
    QFile::remove(newFolder + "/Dusk.f1s");
    EXPECT_EQ(RunImport(), 1);
    // The flag is already set, so this report uses the repeated import heading.
    EXPECT_EQ(prompts.reports[2].html.toStdString(), (ImportedAgain + " Dusk.f1s<br><br>").toStdString());
}

TEST_F(ImportTest, RepeatedRunListsFailuresUnderItsOwnHeading)
{
    // Setting the flag first makes this count as a repeated run, so the headings take the repeated
    // form.
    QSettings().setValue("FilterDialog/ColorFilm/User Settings Imported", true);
    QDir(newFolder).removeRecursively(); // no folder to write into
    AddOld("Dusk.f1s", OldSetting("Dusk", 34).toUtf8());
    // Unterminated XML cannot be parsed. Dusk fails too, because there is no folder to write it
    // into.
    AddOld("Junk.f1s", "<setting");

    EXPECT_EQ(RunImport(), 0);
    ASSERT_EQ(prompts.reports.size(), 1u);
    // Both failures are listed and NothingNew follows, since nothing was imported; the flag stays
    // set.
    EXPECT_EQ(prompts.reports[0].html.toStdString(),
              (FailedAgain + " Dusk.f1s<br> Junk.f1s<br><br>" + NothingNew).toStdString());
    EXPECT_TRUE(Imported());
}

TEST_F(ImportTest, FirstAutomaticRunWithoutOldFolderIsSilent)
{
    // With no old folder there is no signal and no report, yet the flag is still set.
    EXPECT_EQ(RunImport(), 0);
    EXPECT_TRUE(prompts.reports.empty());
    EXPECT_TRUE(Imported());
    EXPECT_TRUE(NewFiles().isEmpty());
}

TEST_F(ImportTest, EachFilterImportsItsOwnSettings)
{
    AddOld("Dusk.f1s", OldSetting("Dusk", 34).toUtf8());
    // The Color Film run is released first. The filter made next sets the BlackAndWhite flag, so
    // its import looks in that filter's folder and does not find Dusk, which sits only under
    // ColorFilm.
    run.reset();
    run.reset(CreateGeneralFilter(&host, 0, CreateFilter), DeleteGeneralFilter);
    EXPECT_EQ(RunImport(), 0);
    EXPECT_TRUE(prompts.reports.empty());
    EXPECT_TRUE(QSettings().value("FilterDialog/BlackAndWhite/User Settings Imported").toBool());
    EXPECT_FALSE(Imported());
}

TEST(ImportOfNoFolder, EmptyOldFolderPathMeansNoOldSettings)
{
    // The current directory holds a setting file. If the empty old path were resolved as a
    // relative path it would find Stray.f1s; the empty outcome shows it is treated as no folder.
    QDir::setCurrent(QDir::tempPath());
    Write(QDir::tempPath() + "/Stray.f1s", "<setting/>");
    const ImportOutcome outcome = ImportPreviousVersionSettings(QString(), QDir::tempPath() + "/new", *CreateFilter(1));
    EXPECT_TRUE(outcome.imported.isEmpty());
    EXPECT_TRUE(outcome.failed.isEmpty());
}

TEST(DecodeSettingText, ByMarkElseUtf8ElseWindows1252)
{
    struct Case
    {
        QByteArray bytes;
        QString text;
    };
    // Each case pairs raw bytes with the text they must decode to. The order follows the test
    // name: a byte-order mark decides first, else UTF-8, else Windows-1252. Empty bytes give empty
    // text.
    const Case cases[] = {
        {QByteArray("\xFF\xFE<\0\xE9\0", 6), "<\u00E9"},
        {QByteArray("\xFE\xFF\0<\0\xE9", 6), "<\u00E9"},
        {"\xEF\xBB\xBF<\xC3\xA9", "<\u00E9"},
        {"<\xC3\xA9", "<\u00E9"},
        {"<\xE9 \x80 \x96", "<\u00E9 \u20AC \u2013"},
        {"", ""},
    };
    // Compared as UTF-32 so a failure shows code points; the input's hex names the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(DecodeSettingText(c.bytes).toStdU32String(), c.text.toStdU32String()) << c.bytes.toHex().data();
}

} // namespace
