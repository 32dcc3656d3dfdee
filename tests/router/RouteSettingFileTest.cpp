/*
 * Drives SortwickApp's routing of setting files through the RouterTest fixture. Its prompts object
 * records each message box and folder question and supplies the scripted answers. A readable
 * setting is UTF-16 XML whose root names a set and a filter. Most sets are copied byte for byte
 * into SettingsFolder(set, filter). The Glimmerbox 4000 set instead asks the user for a folder. An
 * oldstyle_setting root writes the low bytes of its first CDATA section under its name attribute.
 * Each test checks the closing boxes, the bytes that land and, on failure, that nothing else
 * changed.
 */
#include "filter/GeneralFilter.h"
#include "router/RememberedFolder.h"
#include "router/SortwickApp.h"
#include "system/Folders.h"
#include "tests/router/RouterFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LongNames.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Every box the router shows carries this caption.
const QString Caption = QStringLiteral("Sortwick");

class RouteSettingFileTest : public RouterTest
{
protected:
    // A fresh SortwickApp is made per call. The recorded prompts still accumulate across calls,
    // which is why tests clear prompts.boxes between routes.
    void Route(const QString& path) { SortwickApp().RouteSettingFile(path); }

    // The one box shown: its text, with the warning icon and only OK.
    void ExpectOnlyMessage(const QString& text)
    {
        // A second box, such as an already-exists question ahead of the message, fails here.
        // Because this is an ASSERT in a void helper, the failure returns from the helper, not
        // from the test.
        ASSERT_EQ(prompts.boxes.size(), 1);
        const RecordingPrompts::Box& box = prompts.boxes.first();
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.caption, Caption);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
    }

    // Writes root as UTF-16 little-endian, byte-order mark first, for settings whose XML the test
    // spells out itself. The NoMark row below strips those first two bytes.
    QString WriteSetting(const QString& name, const QString& root)
    {
        const QString path = sourceFolder + '/' + name;
        WriteBytes(path, Utf16LittleEndian(root));
        return path;
    }
};

// The double underscore in the name survives into the copy. GeneralFilter and SettingsFolder agree
// on the target folder. The source stays in place, and no folder question is asked.
TEST_F(RouteSettingFileTest, ProductSettingArrivesUnchangedInTheUserSettingsFolder)
{
    const QString source = WriteProductSetting(sourceFolder + "/Warm__Portrait.f1s", "ColorFilm");
    Route(source);
    const QString folder = GeneralFilter(nullptr).GetUserSettingsFolder() + "/ColorFilm";
    EXPECT_EQ(folder, SettingsFolder("Velarix 3", "ColorFilm"));
    const QString target = folder + "/Warm__Portrait.f1s";
    ExpectOnlyMessage(Imported(target));
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(prompts.folderQuestions.isEmpty());
}

// A setting file of a name as long as a folder takes arrives under its name, and nothing else is left
// in the settings folder.
TEST_F(RouteSettingFileTest, SettingsOfLongNamesArrive)
{
    // Each long name gets its own source and route. The trace gives the name's UTF-8 byte count
    // and first character, so a failing name can be told apart.
    const QString folder = SettingsFolder("Velarix 3", "ColorFilm");
    for (const QString& name : velarix::test::LongNames(".f1s")) {
        SCOPED_TRACE(QString("%1 bytes: %2").arg(name.toUtf8().size()).arg(name.left(1)).toStdString());
        // Cleared each round so ExpectOnlyMessage sees just this name's box.
        prompts.boxes.clear();
        const QString source = WriteProductSetting(sourceFolder + '/' + name, "ColorFilm");
        Route(source);
        ExpectOnlyMessage(Imported(folder + '/' + name));
        EXPECT_EQ(ReadBytes(folder + '/' + name), ReadBytes(source));
        // No dot-named entry, hidden or not, is left in the settings folder after the copy.
        EXPECT_EQ(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(RouteSettingFileTest, BigEndianSettingIsCopiedUnchanged)
{
    const QString source = sourceFolder + "/Big.f1s";
    // A big-endian file with an XML declaration still routes by its set and filter. The copy keeps
    // the source's byte order rather than being re-encoded.
    WriteBytes(source, Utf16BigEndian("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                      "<setting set=\"Velarix 3\" filter=\"BlackAndWhite\"><x/></setting>"));
    Route(source);
    const QString target = SettingsFolder("Velarix 3", "BlackAndWhite") + "/Big.f1s";
    ExpectOnlyMessage(Imported(target));
    EXPECT_EQ(ReadBytes(target), ReadBytes(source));
}

TEST_F(RouteSettingFileTest, FileAlreadyInItsTargetFolderIsLeftAlone)
{
    // The file is written straight into its own target folder. Routing it shows SameFolder,
    // rewrites nothing and leaves no other entry, hidden ones included.
    const QString folder = SettingsFolder("Velarix 3", "ColorFilm");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = WriteProductSetting(folder + "/Here.f1s", "ColorFilm");
    const QByteArray before = ReadBytes(path);
    Route(path);
    ExpectOnlyMessage(SameFolder);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {"Here.f1s"});
}

TEST_F(RouteSettingFileTest, ExistingTargetIsReplacedOnlyAfterYes)
{
    const QString source = WriteProductSetting(sourceFolder + "/Same.f1s", "ColorFilm");
    const QString target = SettingsFolder("Velarix 3", "ColorFilm") + "/Same.f1s";
    // No comes first, then Yes. Each round rewrites the target so it exists before routing. The
    // question defaults to No, and only Yes is followed by a second box, the import message.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        prompts.boxes.clear();
        prompts.questionAnswer = answer;
        WriteBytes(target, "older setting");
        Route(source);
        ASSERT_GE(prompts.boxes.size(), 1);
        const RecordingPrompts::Box& question = prompts.boxes.first();
        EXPECT_EQ(question.text, AlreadyExists("Same.f1s"));
        EXPECT_EQ(question.caption, Caption);
        EXPECT_EQ(question.icon, QMessageBox::Question);
        EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(question.defaultButton, QMessageBox::No);
        if (answer == QMessageBox::No) {
            EXPECT_EQ(prompts.boxes.size(), 1);
            EXPECT_EQ(ReadBytes(target), "older setting");
        } else {
            ASSERT_EQ(prompts.boxes.size(), 2);
            EXPECT_EQ(prompts.boxes.at(1).text, Imported(target));
            EXPECT_EQ(ReadBytes(target), ReadBytes(source));
        }
    }
}

TEST_F(RouteSettingFileTest, CopyOfAReadOnlySourceIsWritableWithItsOtherBitsKept)
{
    const QString source = WriteProductSetting(sourceFolder + "/ReadOnly.f1s", "ColorFilm");
    // Owner read, group read, other execute. The copy is expected to gain the owner's write bit
    // and keep the rest.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ExeOther));
    Route(source);
    const QString target = SettingsFolder("Velarix 3", "ColorFilm") + "/ReadOnly.f1s";
    ExpectOnlyMessage(Imported(target));
    // 0x7077 keeps the owner (0x7000), group (0x0070) and other (0x0007) bits and drops the
    // current-user bits (0x0700). The expected value is 0x4000|0x2000|0x0040|0x0001, that is
    // 0x6041.
    const QFileDevice::Permissions modeBits = QFileInfo(target).permissions() & 0x7077; // owner, group and other
    EXPECT_EQ(modeBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ExeOther);
}

TEST_F(RouteSettingFileTest, ExistingReadOnlyTargetIsNotReplaced)
{
    const QString source = WriteProductSetting(sourceFolder + "/Kept.f1s", "ColorFilm");
    const QString target = SettingsFolder("Velarix 3", "ColorFilm") + "/Kept.f1s";
    WriteBytes(target, "read-only setting");
    // Even after Yes, a target the owner may only read keeps its bytes, and the second box is
    // UnableToImport.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup));
    prompts.questionAnswer = QMessageBox::Yes;
    Route(source);
    ASSERT_EQ(prompts.boxes.size(), 2);
    EXPECT_EQ(prompts.boxes.at(1).text, UnableToImport);
    EXPECT_EQ(ReadBytes(target), "read-only setting");
}

// Files that are no setting the router can read: message 104, and no folder made.
struct UnreadableCase
{
    // label names the generated test. bytes are written verbatim as the setting file.
    const char* label;
    QByteArray bytes;
};

class UnreadableSettingTest : public RouteSettingFileTest, public testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableSettingTest, EndsWithMessage104)
{
    const QString source = sourceFolder + "/Unreadable.f1s";
    WriteBytes(source, GetParam().bytes);
    Route(source);
    ExpectOnlyMessage(UnableToProcess);
    // The absence of a Quillmark folder under the user data folder shows the router gave up before
    // making any target folder.
    EXPECT_FALSE(QFileInfo::exists(GetUserDataFolder() + "/Quillmark"));
}

// A root the router accepts once it is encoded with Utf16LittleEndian. Each row below breaks it in
// one way.
const QString ValidRoot = QStringLiteral("<setting set=\"Velarix 3\" filter=\"ColorFilm\"/>");

// The rows show that the file must be UTF-16 with its byte-order mark. UTF-8, even with its own
// mark, fails, as do a missing mark, an empty file and an odd byte count (ThreeBytes is mark plus
// one byte). The root must be exactly "setting", in that case. It needs a non-blank set and a
// filter, and the document must be well-formed.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableSettingTest,
    testing::Values(
        UnreadableCase {"Utf8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><setting set=\"Velarix 3\" "
                                "filter=\"ColorFilm\"/>"},
        UnreadableCase {"Utf8WithMark", "\xEF\xBB\xBF<setting set=\"Velarix 3\" filter=\"ColorFilm\"/>"},
        UnreadableCase {"NoMark", Utf16LittleEndian(ValidRoot).mid(2)}, UnreadableCase {"Empty", QByteArray()},
        UnreadableCase {"ThreeBytes", QByteArray("\xFF\xFE<", 3)},
        UnreadableCase {"OddByteCount", Utf16LittleEndian(ValidRoot) + 'x'},
        UnreadableCase {"RootInOtherCase", Utf16LittleEndian("<Setting set=\"Velarix 3\" filter=\"ColorFilm\"/>")},
        UnreadableCase {"OtherRoot", Utf16LittleEndian("<curve set=\"Velarix 3\" filter=\"ColorFilm\"/>")},
        UnreadableCase {"NoSet", Utf16LittleEndian("<setting filter=\"ColorFilm\"/>")},
        UnreadableCase {"BlankSet", Utf16LittleEndian("<setting set=\" \" filter=\"ColorFilm\"/>")},
        UnreadableCase {"NoFilter", Utf16LittleEndian("<setting set=\"Velarix 3\"/>")},
        UnreadableCase {"NotWellFormed", Utf16LittleEndian("<setting set=\"Velarix 3\" filter=\"ColorFilm\">")},
        UnreadableCase {"NoRoot", Utf16LittleEndian("<?xml version=\"1.0\"?>")}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.label); });

// A link of another user's on the way to the settings folder is not followed: nothing is made or
// filed where it leads, and the setting cannot be processed.
TEST_F(RouteSettingFileTest, ALinkOfAnotherUsersOnTheWayToTheSettingsFolderIsNotFollowed)
{
    // Giving a link to another owner with lchown needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a link to another user";
    const QString bait = velarix::test::HomeFile("router-bait");
    ASSERT_TRUE(QDir().mkpath(bait));
    // First the filter folder, then the set folder, is replaced by a link to bait. A refusal at
    // either level must leave bait empty.
    for (const QString& level : {SettingsFolder("Velarix 3", "ColorFilm"), SettingsFolder("Velarix 3", "")}) {
        const QString link = QDir::cleanPath(level);
        SCOPED_TRACE(link.toStdString());
        prompts.boxes.clear();
        // Removed each round so the previous round's link is gone and the parent path is made
        // afresh.
        QDir(GetUserDataFolder() + "/Quillmark").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(bait, link));
        // lchown changes the owner of the link itself, not of bait, so only the link's owner
        // differs from the running user.
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);

        Route(WriteProductSetting(sourceFolder + "/Warm__Portrait.f1s", "ColorFilm"));

        ExpectOnlyMessage(UnableToProcess);
        EXPECT_EQ(QDir(bait).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
    }
    // Clears the last link so later tests in the same test home find no foreign-owned link in the
    // data folder.
    QDir(GetUserDataFolder() + "/Quillmark").removeRecursively();
}

TEST_F(RouteSettingFileTest, MissingAndOversizedFilesGiveMessage104)
{
    // A path with nothing behind it gives the same message as an unreadable file.
    Route(sourceFolder + "/Missing.f1s");
    ExpectOnlyMessage(UnableToProcess);
    prompts.boxes.clear();
    const QString big = sourceFolder + "/Big.f1s";
    // A valid root is followed by a comment padded with space bytes up to exactly 16 MiB
    // (16,777,216 bytes). The padding is always an even number of bytes, because the head is mark
    // plus two bytes per character. So each pair of pad bytes forms one UTF-16 unit inside the
    // comment. Appending the six bytes of --> without a mark gives 16,777,222 bytes of well-formed
    // UTF-16, refused for its size alone.
    QByteArray bytes = Utf16LittleEndian(ValidRoot + "<!--");
    bytes += QByteArray(16 * 1024 * 1024 - bytes.size(), ' ');
    bytes += Utf16LittleEndian("-->").mid(2);
    WriteBytes(big, bytes);
    Route(big);
    ExpectOnlyMessage(UnableToProcess);
}

// The argument given to InitInstance is resolved against the current working folder, with links
// followed as the file system does. The copy is skipped whenever the setting already lies in the
// target folder, even when it is reached through .. or a link.
TEST_F(RouteSettingFileTest, ArgumentCountsFromTheWorkingFolder)
{
    const QString target = SettingsFolder("Velarix 3", "ColorFilm");
    const QString inner = sourceFolder + "/inner";
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QDir().mkpath(inner));
    // inner/link leads to a folder elsewhere, so inner/link/.. is that folder's parent, not inner; a
    // setting in inner under the same name is not the one named.
    const QString elsewhere = velarix::test::HomeFile("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/deep"));
    ASSERT_TRUE(QFile::link(elsewhere + "/deep", inner + "/link"));
    // This decoy is a BlackAndWhite setting. The loop writes a ColorFilm one at elsewhere/My
    // Look.f1s, so a ColorFilm import shows that the link was followed.
    WriteProductSetting(inner + "/My Look.f1s", "BlackAndWhite");
    // A second link, this one straight into the target folder, for the case that reaches it by a
    // link.
    ASSERT_TRUE(QFile::link(target, inner + "/into target"));
    const struct
    {
        const char* what;
        QString workingFolder;
        QString argument;
        // Where the setting lies and, when it is copied, the copy's name.
        QString setting;
        // An empty copy means the setting already lies in the target folder: SameFolder is
        // expected and nothing is copied.
        QString copy;
    } cases[] = {
        {"bare name", sourceFolder, "Bare.f1s", sourceFolder + "/Bare.f1s", "Bare.f1s"},
        {"./", sourceFolder, "./Dot.f1s", sourceFolder + "/Dot.f1s", "Dot.f1s"},
        {"../", inner, "../Up.f1s", sourceFolder + "/Up.f1s", "Up.f1s"},
        {"absolute path", inner, sourceFolder + "/Full.f1s", sourceFolder + "/Full.f1s", "Full.f1s"},
        {"bare name in the target folder", target, "Here.f1s", target + "/Here.f1s", ""},
        {"./ in the target folder", target, "./There.f1s", target + "/There.f1s", ""},
        {"absolute path into the target folder through ..", inner, target + "/../ColorFilm/Back.f1s",
         target + "/Back.f1s", ""},
        {".. after a link to a folder elsewhere", inner, "link/../My Look.f1s", elsewhere + "/My Look.f1s",
         "My Look.f1s"},
        {"link to the target folder", inner, "into target/Linked.f1s", target + "/Linked.f1s", ""},
    };
    // Saved so the working folder can be put back before each case's checks run.
    const QString previous = QDir::currentPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.boxes.clear();
        // The setting is written by absolute path before the working folder changes. Its bytes are
        // kept to compare against both the copy and the untouched source.
        const QByteArray bytes = ReadBytes(WriteProductSetting(c.setting, "ColorFilm"));
        ASSERT_TRUE(QDir::setCurrent(c.workingFolder));
        // InitInstance takes the arguments as a command line would give them, so relative forms
        // resolve against the folder set just before.
        SortwickApp().InitInstance({c.argument});
        ASSERT_TRUE(QDir::setCurrent(previous));
        if (c.copy.isEmpty()) {
            ExpectOnlyMessage(SameFolder);
        } else {
            ExpectOnlyMessage(Imported(target + '/' + c.copy));
            EXPECT_EQ(ReadBytes(target + '/' + c.copy), bytes);
        }
        // The source never changes, whether it was copied or left in place.
        EXPECT_EQ(ReadBytes(c.setting), bytes);
    }
}

TEST_F(RouteSettingFileTest, SiblingProductAsksForItsFolderEveryTime)
{
    // One file is routed three times. The chosen folder is remembered even when the route fails,
    // and every route asks again.
    const QString source = WriteSetting("Sibling.f1s", "<setting set=\"Glimmerbox 4000\" filter=\"Soft Focus\"/>");
    const QString chosen = velarix::test::HomeFile("Glimmer box");
    // The sibling's target is the chosen folder plus "<set> Settings/<filter>", a path the router
    // does not create.
    const QString target = chosen + "/Glimmerbox 4000 Settings/Soft Focus";

    // Cancel: nothing remembered, nothing written, no message.
    Route(source);
    ASSERT_EQ(prompts.folderQuestions.size(), 1);
    EXPECT_EQ(prompts.folderQuestions.at(0).title, "Please locate your Glimmerbox 4000 folder:");
    EXPECT_EQ(prompts.folderQuestions.at(0).preselected, "");
    EXPECT_TRUE(prompts.boxes.isEmpty());
    QString remembered;
    // With nothing chosen yet, ReadRememberedFolder reports that nothing was remembered.
    EXPECT_FALSE(ReadRememberedFolder(&remembered));

    // The settings folder is not made: message 105, the choice remembered all the same.
    prompts.folderAnswer = chosen;
    ASSERT_TRUE(QDir().mkpath(chosen));
    Route(source);
    ExpectOnlyMessage(UnableToImport);
    EXPECT_FALSE(QFileInfo::exists(chosen + "/Glimmerbox 4000 Settings"));
    ASSERT_TRUE(ReadRememberedFolder(&remembered));
    EXPECT_EQ(remembered, chosen);

    // With the folder there: the file lands, and the last choice was preselected.
    prompts.boxes.clear();
    ASSERT_TRUE(QDir().mkpath(target));
    Route(source);
    // Three questions, one per route. The third is preselected with the choice the second route
    // remembered.
    ASSERT_EQ(prompts.folderQuestions.size(), 3);
    EXPECT_EQ(prompts.folderQuestions.at(2).preselected, chosen);
    ExpectOnlyMessage(Imported(target + "/Sibling.f1s"));
    EXPECT_EQ(ReadBytes(target + "/Sibling.f1s"), ReadBytes(source));
    // A sibling route never makes the Quillmark folder under the user data folder.
    EXPECT_FALSE(QFileInfo::exists(GetUserDataFolder() + "/Quillmark"));
}

// Old-style documents: the payload's low bytes under the document's name.
struct OldStyleCase
{
    // label names the generated test. document is the XML written as UTF-16. payload is the exact
    // bytes expected in legacy.gbx.
    const char* label;
    QString document;
    QByteArray payload;
};

class OldStyleTest : public RouteSettingFileTest, public testing::WithParamInterface<OldStyleCase>
{
};

TEST_P(OldStyleTest, WritesThePayloadUnderItsName)
{
    const QString source = WriteSetting("Wrapper.f1s", GetParam().document);
    Route(source);
    // The payload lands under the name attribute in its set's settings folder, with no folder
    // question. The wrapper file itself is not copied there.
    const QString target = SettingsFolder("Glimmerbox 3", "Legacy") + "/legacy.gbx";
    ExpectOnlyMessage(Imported(target));
    EXPECT_EQ(ReadBytes(target), GetParam().payload);
    EXPECT_FALSE(QFileInfo::exists(SettingsFolder("Glimmerbox 3", "Legacy") + "/Wrapper.f1s"));
}

// The opening tag shared by every row. Only the body after it differs.
const QString OldStyleHead =
    QStringLiteral("<oldstyle_setting set=\"Glimmerbox 3\" filter=\"Legacy\" name=\"legacy.gbx\">");

INSTANTIATE_TEST_SUITE_P(
    Table, OldStyleTest,
    testing::Values(
        OldStyleCase {"LowBytes", OldStyleHead + QStringLiteral(u"<![CDATA[AB\u0100\u00FF]]></oldstyle_setting>"),
                      QByteArray("AB\x00\xFF", 4)},
        OldStyleCase {"CarriageReturnsKept", OldStyleHead + "<![CDATA[a\r\nb\rc\n]]></oldstyle_setting>",
                      "a\r\nb\rc\n"},
        OldStyleCase {"OnlyTheFirstSectionOfTheRoot",
                      OldStyleHead + "<x><![CDATA[inner]]></x> <![CDATA[ first ]]><![CDATA[second]]>"
                                     "</oldstyle_setting>",
                      " first "},
        OldStyleCase {"NoSectionGivesAnEmptyFile", OldStyleHead + "plain text</oldstyle_setting>", QByteArray()}),
    [](const testing::TestParamInfo<OldStyleCase>& info) { return std::string(info.param.label); });

TEST_F(RouteSettingFileTest, OldStyleReplacesAnExistingFileAfterYes)
{
    // An old-style write asks before replacing an existing target, just as a copy does, and Yes
    // replaces it.
    const QString source = WriteSetting("Wrapper.f1s", OldStyleHead + "<![CDATA[new]]></oldstyle_setting>");
    const QString target = SettingsFolder("Glimmerbox 3", "Legacy") + "/legacy.gbx";
    WriteBytes(target, "old");
    prompts.questionAnswer = QMessageBox::Yes;
    Route(source);
    ASSERT_EQ(prompts.boxes.size(), 2);
    EXPECT_EQ(prompts.boxes.at(0).text, AlreadyExists("legacy.gbx"));
    EXPECT_EQ(prompts.boxes.at(1).text, Imported(target));
    EXPECT_EQ(ReadBytes(target), "new");
}

// Attributes that would lead a write out of the settings folders: the message, and nothing
// changed anywhere in the test home.
struct TraversalCase
{
    const char* label;
    QString root;
    // true when the file cannot be read at all, giving message 104. false when it is read but the
    // write is refused, giving message 105.
    bool unreadable; // 104; else 105
};

class TraversalTest : public RouteSettingFileTest, public testing::WithParamInterface<TraversalCase>
{
};

TEST_P(TraversalTest, ChangesNothing)
{
    const QString source = WriteSetting("Crafted.f1s", GetParam().root);
    // The folder answer and Yes are scripted so no prompt could stop a write. The empty
    // folderQuestions check shows the router refused before asking.
    prompts.folderAnswer = velarix::test::HomeFile("home");
    prompts.questionAnswer = QMessageBox::Yes;
    // A snapshot of the whole test home, compared after the route, shows nothing was made or
    // changed anywhere.
    const auto before = TreeSnapshot(velarix::test::TestHome());
    Route(source);
    ExpectOnlyMessage(GetParam().unreadable ? UnableToProcess : UnableToImport);
    EXPECT_TRUE(prompts.folderQuestions.isEmpty());
    EXPECT_EQ(TreeSnapshot(velarix::test::TestHome()), before);
}

// A set or filter holding .., a slash, a backslash or a line feed makes the file unreadable. An
// old-style name that climbs out with / or \, or no name at all, is read but refused at import.
INSTANTIATE_TEST_SUITE_P(
    Table, TraversalTest,
    testing::Values(
        TraversalCase {"SetGoesUp", "<setting set=\"../x\" filter=\"ColorFilm\"/>", true},
        TraversalCase {"SetDotDot", "<setting set=\"..\" filter=\"ColorFilm\"/>", true},
        TraversalCase {"FilterDotDot", "<setting set=\"Velarix 3\" filter=\"..\"/>", true},
        TraversalCase {"FilterWithSlash", "<setting set=\"Velarix 3\" filter=\"a/b\"/>", true},
        TraversalCase {"SiblingFilterUp", "<setting set=\"Glimmerbox 4000\" filter=\"../../x\"/>", true},
        TraversalCase {"FilterWithBackslash", "<setting set=\"Velarix 3\" filter=\"a\\b\"/>", true},
        TraversalCase {"FilterWithLineFeedReference", "<setting set=\"Velarix 3\" filter=\"a&#10;b\"/>", true},
        TraversalCase {"NameIntoAutostart",
                       "<oldstyle_setting set=\"Velarix 3\" filter=\"ColorFilm\" "
                       "name=\"../../.config/autostart/x.desktop\"><![CDATA[[Desktop Entry]]]></oldstyle_setting>",
                       false},
        TraversalCase {"NameWithBackslash",
                       "<oldstyle_setting set=\"Velarix 3\" filter=\"ColorFilm\" name=\"..\\..\\x\">"
                       "<![CDATA[x]]></oldstyle_setting>",
                       false},
        TraversalCase {"NoName",
                       "<oldstyle_setting set=\"Velarix 3\" filter=\"ColorFilm\"><![CDATA[x]]></oldstyle_setting>",
                       false}),
    [](const testing::TestParamInfo<TraversalCase>& info) { return std::string(info.param.label); });

// Both routes write over an existing target under FileSizeLimit(64), one as a copy and one as a
// 300-character extraction, and both writes fail.
TEST_F(RouteSettingFileTest, FailedWriteLeavesTheOldTargetIntact)
{
    const QString copied = WriteProductSetting(sourceFolder + "/Large.f1s", "ColorFilm");
    const QString extracted =
        WriteSetting("Wrapper.f1s", OldStyleHead + "<![CDATA[" + QString(300, 'x') + "]]></oldstyle_setting>");
    const QString copyTarget = SettingsFolder("Velarix 3", "ColorFilm") + "/Large.f1s";
    const QString extractTarget = SettingsFolder("Glimmerbox 3", "Legacy") + "/legacy.gbx";
    WriteBytes(copyTarget, "the user's setting");
    WriteBytes(extractTarget, "the user's legacy setting");
    prompts.questionAnswer = QMessageBox::Yes;
    // Taken after the old targets are written, so only what the routes did is compared.
    const auto before = TreeSnapshot(GetUserDataFolder() + "/Quillmark");
    {
        const velarix::test::FileSizeLimit limit(64);
        Route(copied);
        Route(extracted);
    }
    // Two boxes per route: the already-exists question answered Yes, then UnableToImport.
    ASSERT_EQ(prompts.boxes.size(), 4);
    EXPECT_EQ(prompts.boxes.at(1).text, UnableToImport);
    EXPECT_EQ(prompts.boxes.at(3).text, UnableToImport);
    // The old targets keep their bytes, and no partial or temporary file remains beside them.
    EXPECT_EQ(TreeSnapshot(GetUserDataFolder() + "/Quillmark"), before);
}

} // namespace
