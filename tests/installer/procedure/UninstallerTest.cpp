/*
 * Tests of the uninstaller against an install made by the InstallRootsTest fixture in the test's
 * own folders, which Path turns from relative names into full paths. Most tests install, change a
 * file, record or permission, and then run the uninstall string through RunCommand. RunCommand
 * answers the uninstaller's boxes in order, for example "Yes" to the question and "" to the
 * closing box, and leaves the boxes shown in prompts. Other tests call UninstallProduct directly.
 * Results are judged by whether paths exist, by the manifest's entries and by Changes between two
 * Snapshot maps taken before and after a run. Loops over cases call InstallAfresh, which runs
 * TearDown before SetUp, so that each case starts from new folders.
 */
#include "installer/InstallManifest.h"
#include "installer/InstallProcedure.h"
#include "installer/InstallationKeys.h"
#include "installer/UninstallProcedure.h"

#include "tests/installer/procedure/InstallRootsTest.h"
#include "tests/support/NoRecordsCopyInMemory.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <functional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixture helpers that every test below shares; all paths they return lie in the fixture's
// folders, so a test's runs touch only what SetUp made.
class Uninstaller : public InstallRootsTest
{
protected:
    // Runs the real install procedure with a new session and a null sink, so this helper checks
    // nothing of the install itself; tests judge its result by the files it left.
    void Install()
    {
        InstallSession session;
        RunInstall(session, nullptr);
    }

    // Installs into fresh folders, as a new test would; the uninstall string.
    QString InstallAfresh()
    {
        // TearDown must come first: SetUp on top of the last case's folders would leave that
        // case's records and leftovers in the new install.
        TearDown();
        SetUp();
        Install();
        // Read only after the install, since the record that holds the uninstall string is written
        // by it.
        return UninstallString();
    }

    // Those of the entries (relative paths) that are still there, a link that leads nowhere
    // included.
    QStringList StillThere(const QStringList& entries) const
    {
        QStringList there;
        for (const QString& entry : entries) {
            const QFileInfo info(Path(entry));
            // exists() follows a link and is false for one whose target is gone, so isSymLink is
            // checked as well; a dangling link in the program folder still counts as left.
            if (info.exists() || info.isSymLink())
                there << entry;
        }
        return there;
    }

    // The uninstaller's quoted path followed by the arguments.
    QString CommandWith(const QString& arguments) const
    {
        // The program folder's path contains the space of "Velarix 3", so it is quoted to stay a
        // single word of the command line; the arguments follow unquoted, and callers quote them
        // themselves.
        return "\"" + ProgramFolder() + "/quillmark-velarix3-uninstaller\" " + arguments;
    }
};

// The entries that are in one snapshot and not in the other, or differ.
QStringList Changes(const QMap<QString, QString>& from, const QMap<QString, QString>& to)
{
    // Keys removed and keys whose description changed are found in the first loop, added keys in
    // the second; a key changed in both maps is skipped in the second loop, so no key is listed
    // twice.
    QStringList changed;
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        // A key missing from to gives an empty value here, which differs from any non-empty
        // description, so removals show up. Example: from {a:1, b:2} and to {b:3, c:4} give a and
        // b here and c below.
        if (to.value(it.key()) != it.value())
            changed << it.key();
    }
    for (auto it = to.cbegin(); it != to.cend(); ++it) {
        if (!from.contains(it.key()))
            changed << it.key();
    }
    // Sorted so that a result can be compared with a literal list whatever the maps' order.
    changed.sort();
    return changed;
}

// Three cases: with or without a router folder that existed before the install, and with the
// manual and a user's own file kept or the manual deleted, so that the data folders are left
// empty.
TEST_F(Uninstaller, RemovesWhatTheInstallerPlacedAndKeepsTheRest)
{
    // A default line that belongs to the user; the uninstall must leave it in mimeapps.list.
    const QByteArray ownDefaults = "[Default Applications]\ntext/plain=editor.desktop\n";
    const struct
    {
        bool sortwickFolderExisted;
        bool manualAndOwnFileStay;
    } cases[] = {{false, true}, {true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Sortwick folder existed " << c.sortwickFolderExisted
                                        << ", manual and own file stay " << c.manualAndOwnFileStay);
        // Starts each case from fresh folders; the first case gets them from the fixture as well,
        // so its own SetUp does no harm.
        TearDown();
        SetUp();
        // A router folder that is already there before the install is listed under
        // "Sortwick/Legacy" (checked below), and that listing is what keeps the router after the
        // uninstall.
        if (c.sortwickFolderExisted) {
            ASSERT_TRUE(QDir().mkpath(SortwickFolder()));
        }
        // Written before the install, so the install has to add its lines to this file rather than
        // make a new one.
        QFile mimeApps(Path("config-dirs/mimeapps.list"));
        ASSERT_TRUE(mimeApps.open(QIODevice::WriteOnly));
        mimeApps.write(ownDefaults);
        mimeApps.close();
        // A file of the user's in the factory settings' ColorFilm folder; it is made only after
        // the install, so the manifest does not list it.
        QFile userSetting(Path("data-dirs/Quillmark/Velarix 3/ColorFilm/Mine__Own.txt"));
        Install();
        if (c.manualAndOwnFileStay) {
            ASSERT_TRUE(userSetting.open(QIODevice::WriteOnly));
            userSetting.close();
        } else {
            // Without the manual the factory folder holds nothing that stays, so its folders have
            // to be removed as well (checked at the "data-dirs/Quillmark" line).
            ASSERT_TRUE(QFile::remove(DataFolder() + "/Velarix 3 Manual.pdf"));
        }
        const QString uninstallString = UninstallString();
        ASSERT_FALSE(uninstallString.isEmpty());

        // "Yes" confirms the uninstall; "" answers the closing information box, which offers only
        // Ok.
        EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 0);
        EXPECT_EQ(prompts, QStringList({"box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to "
                                        "uninstall Velarix 3?",
                                        "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete"}));

        // Gone: the program folder with the uninstaller, the factory settings, the desktop entry,
        // the uninstall entry with its emptied records file, the manifest and the created folders
        // left empty.
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        // BlackAndWhite is one of the factory-settings folders; it has to go even when the user's
        // file keeps its sibling ColorFilm.
        EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/BlackAndWhite"));
        EXPECT_FALSE(QFileInfo::exists(DesktopEntry()));
        for (const int size : ProductIconSizes)
            EXPECT_FALSE(QFileInfo::exists(ProductIcon(size))) << size;
        // The 128x128 size folder was made by the install for the product icon, so it goes once
        // empty.
        EXPECT_FALSE(QFileInfo::exists(Path("data-dirs/icons/hicolor/128x128")));
        EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
        EXPECT_FALSE(QFileInfo::exists(Path("config-dirs/Quillmark/Uninstall.conf")));
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), "");
        // Hex SHA-1 of empty content; any config entry whose description ends with it is an empty
        // file, here a records file that should have been deleted along with its last key.
        const QString nothing = QCryptographicHash::hash("", QCryptographicHash::Sha1).toHex();
        for (const auto& [entry, description] : Snapshot().asKeyValueRange())
            EXPECT_FALSE(entry.startsWith("config-") && description.endsWith(nothing))
                << "empty records file " << entry.toStdString();
        // Kept: the read-only manual with its folders, the user's file, the setting-file type, the
        // program's record and the other default applications.
        EXPECT_EQ(QFileInfo::exists(DataFolder() + "/Velarix 3 Manual.pdf"), c.manualAndOwnFileStay);
        EXPECT_EQ(QFileInfo::exists(userSetting.fileName()), c.manualAndOwnFileStay);
        // The maker's data folder stays only because the kept manual still lies inside it.
        EXPECT_EQ(QFileInfo::exists(Path("data-dirs/Quillmark")), c.manualAndOwnFileStay);
        EXPECT_TRUE(QFileInfo::exists(Path("data-dirs/mime/packages/quillmark-setting.xml")));
        // The program's record in the user's own configuration is not removed, even though the
        // folder it names is now gone.
        EXPECT_EQ(Record("config-home", "Velarix 3", "installation/StandalonePath64"), ProgramFolder());
        // The router with its desktop entry and default line stays while "Legacy" lists it.
        EXPECT_EQ(QFileInfo::exists(SortwickFolder() + "/sortwick"), c.sortwickFolderExisted);
        // opt/Quillmark holds the router folder, so it stays only while that folder stays.
        EXPECT_EQ(QFileInfo::exists(Path("opt/Quillmark")), c.sortwickFolderExisted);
        EXPECT_EQ(QFileInfo::exists(Path("data-dirs/applications/quillmark-sortwick.desktop")),
                  c.sortwickFolderExisted);
        ASSERT_TRUE(mimeApps.open(QIODevice::ReadOnly));
        // With a kept router, its default line for the setting type remains next to the user's own
        // line; otherwise the file is back to what the user wrote.
        EXPECT_EQ(mimeApps.readAll(), c.sortwickFolderExisted
                                          ? "[Default Applications]\napplication/x-quillmark-setting="
                                            "quillmark-sortwick.desktop\ntext/plain=editor.desktop\n"
                                          : ownDefaults);
        mimeApps.close();
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Legacy"),
                  c.sortwickFolderExisted ? SortwickFolder() : QString());
        // Without the Legacy entry the router's records file is left empty, so it is deleted.
        EXPECT_EQ(QFileInfo::exists(Path("config-dirs/Quillmark/Shared Components.conf")), c.sortwickFolderExisted);
    }
}

// Records that cannot be read make the uninstall remove nothing; with the environment set back,
// the same product is then removed completely.
TEST_F(Uninstaller, RecordsThatCannotBeReadRemoveNothingAndThoseReadFromTheRuntimeFolderAll)
{
    Install();
    // An ordinary file, used below as the cache folder, so no folder can be made under it.
    QFile notAFolder(Path("not-a-folder"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    // Taken after the blocker file is made, so that file does not count as a change.
    const QMap<QString, QString> before = Snapshot();
    // Stays alive for the whole test, around both uninstall runs.
    velarix::test::NoRecordsCopyInMemory noMemory;
    {
        // With no runtime folder and a cache path that is a file, the records cannot be reached;
        // the braces end both variables' scope before the second run.
        velarix::test::ScopedVariable noRuntime("XDG_RUNTIME_DIR", QString());
        velarix::test::ScopedVariable noCache("XDG_CACHE_HOME", notAFolder.fileName());
        testing::internal::CaptureStderr();
        // Exit code 5 both here and in the "error 5" text that is looked for on stderr.
        EXPECT_EQ(UninstallProduct(InstalledProduct).ExitCode(), 5);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("error 5"), std::string::npos) << errors;
        // Not even a cache folder or a copy may be made by the refused run.
        EXPECT_EQ(Changes(before, Snapshot()), QStringList());
    }
    // The records read through copies in the runtime folder: the product goes.
    UninstallProduct(InstalledProduct);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
    EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/BlackAndWhite"));
    EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
    EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), "");
}

// Each case puts a folder or a link to itself in the place of one records file. The uninstaller
// must then stop before removing anything and name that file in its box.
TEST_F(Uninstaller, RecordsThatCannotBeReadEndWithAnErrorAndABoxNamingTheFile)
{
    const QString records = "config-home/Quillmark/Velarix 3.conf";
    const QString manifest = "config-dirs/Quillmark/Quillmark Velarix 3.manifest";
    // mkpath makes the path as a folder, so a file-reading call finds a directory there.
    const auto folder = [](const QString& path) { return QDir().mkpath(path); };
    // A link named after itself: following it never reaches a file, so the read fails.
    const auto linkLoop = [](const QString& path) { return QFile::link(path, path); };
    const struct
    {
        const char* name;
        QString file;
        std::function<bool(const QString&)> block;
    } cases[] = {
        {"a folder in the user records' place", records, folder},
        {"a loop of links in their place", records, linkLoop},
        {"a folder in the install manifest's place", manifest, folder},
        {"a loop of links in its place", manifest, linkLoop},
        {"a folder in the router's records' place", "config-dirs/Quillmark/Shared Components.conf", folder},
        {"a folder in the uninstall entries' place", "config-dirs/Quillmark/Uninstall.conf", folder},
        {"a folder in the default applications' place", "config-dirs/mimeapps.list", folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uninstallString = InstallAfresh();
        // The installed file is removed first; otherwise the folder or the link could not be made
        // at its path.
        ASSERT_TRUE(QFile::remove(Path(c.file)));
        ASSERT_TRUE(c.block(Path(c.file)));
        const QMap<QString, QString> before = Snapshot();

        EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 5);
        EXPECT_EQ(prompts, QStringList({"box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to "
                                        "uninstall Velarix 3?",
                                        "box\tUninstall\tCritical\tOk\tNoButton\tVelarix 3 was not uninstalled: " +
                                            Path(c.file) + " cannot be read (error 5), so nothing was removed."}));
        // Every record and file is as it was before the run: nothing was removed and nothing was
        // rewritten.
        EXPECT_EQ(Changes(before, Snapshot()), QStringList());
    }
}

// The program's folder is removed even when the record that names it cannot be found: the records
// file is deleted, or a different user configuration folder is used.
TEST_F(Uninstaller, ProgramFolderGoesWithoutTheRecordThatNamesIt)
{
    const struct
    {
        const char* name;
        // Shell assignments before the uninstaller, and the records file removed before it runs.
        QStringList prefix;
        // Empty when the case changes the environment rather than a file.
        QString removed;
    } cases[] = {
        {"the user records gone", {}, "config-home/Quillmark/Velarix 3.conf"},
        {"another user configuration folder", {"XDG_CONFIG_HOME=\"$HOME/other-config\""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uninstallString = InstallAfresh();
        if (!c.removed.isEmpty()) {
            // Removed after the install, so the uninstall string, read inside InstallAfresh, still
            // exists.
            ASSERT_TRUE(QFile::remove(Path(c.removed)));
        }

        // The prefix's assignment applies only to this uninstaller's run, not to the test process.
        EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}, c.prefix), 0);
        EXPECT_EQ(prompts.value(1), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete");
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        EXPECT_FALSE(QFileInfo::exists(Path("opt/Quillmark")));
        EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
        // The uninstall entry is gone too, so no further run is offered.
        EXPECT_EQ(UninstallString(), "");
    }
}

// A failure after removal has begun ends with exit code 5 and a box naming the failing path. The
// manifest keeps exactly what is left, and a second run with the obstacle gone finishes the job.
TEST_F(Uninstaller, FailureAfterTheStartIsShownAndKeepsWhatIsLeftForTheNextRun)
{
    const QString icon = "data-dirs/icons/hicolor/128x128/apps/quillmark-velarix3.png";
    const QString routerRecords = "config-dirs/Quillmark/Shared Components.conf";
    const QString uninstallRecords = "config-dirs/Quillmark/Uninstall.conf";
    // on keeps only the owner's read bit; off gives back read and write, so the same lambda both
    // blocks a path and clears it.
    const auto readOnly = [](const QString& path, bool on) {
        return QFile::setPermissions(path,
                                     on ? QFileDevice::ReadOwner : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    };
    // A folder in the place of the lock that a change of the records file takes.
    const auto lockTaken = [](const QString& path, bool on) {
        // off removes the folder with rmdir, which works only because the failed run left the
        // folder empty.
        return on ? QDir().mkdir(path + ".lock") : QDir().rmdir(path + ".lock");
    };
    const struct
    {
        const char* name;
        QString blocked;
        std::function<bool(const QString&, bool)> block;
        QString failure;
        // Besides the program, the uninstaller and their folders, which stay for the next run, and
        // the read-only manual with its folders, which every run keeps.
        QStringList leftFiles;
        QStringList leftFolders;
    } cases[] = {
        {"a product icon that is read-only",
         icon,
         readOnly,
         "could not be removed",
         {icon},
         {"data-dirs/icons/hicolor/128x128", "data-dirs/icons/hicolor/128x128/apps"}},
        {"the router's records locked", routerRecords, lockTaken, "could not be changed", {}, {}},
        {"the uninstall entries' records locked", uninstallRecords, lockTaken, "could not be changed", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uninstallString = InstallAfresh();
        // Blocks the path only after the install, so the install itself was not hindered.
        ASSERT_TRUE(c.block(Path(c.blocked), true));

        EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 5);
        EXPECT_EQ(prompts.value(1),
                  "box\tUninstall\tCritical\tOk\tNoButton\tVelarix 3 was not uninstalled completely: " +
                      Path(c.blocked) + " " + c.failure + " (error 5). Run the uninstall again to finish it.");
        // The manifest lists what is left; the rest is gone.
        QStringList files = c.leftFiles + QStringList {"opt/Quillmark/Velarix 3/quillmark-velarix3",
                                                       "opt/Quillmark/Velarix 3/quillmark-velarix3-uninstaller",
                                                       "data-dirs/Quillmark/Velarix 3/Velarix 3 Manual.pdf"};
        // Folders that stay because the files above still lie in them.
        QStringList folders = c.leftFolders + QStringList {"opt/Quillmark", "opt/Quillmark/Velarix 3",
                                                           "data-dirs/Quillmark", "data-dirs/Quillmark/Velarix 3"};
        // Sorted to match ManifestEntries' order; a list built in a different order would
        // otherwise not compare equal.
        files.sort();
        folders.sort();
        EXPECT_EQ(ManifestEntries('F'), files);
        EXPECT_EQ(ManifestEntries('D'), folders);
        // The uninstall string is unchanged, so the box's advice to run the uninstall again can be
        // followed.
        EXPECT_EQ(UninstallString(), uninstallString);
        EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
        EXPECT_FALSE(QFileInfo::exists(DataFolder() + "/ColorFilm"));
        EXPECT_FALSE(QFileInfo::exists(DesktopEntry()));

        // The obstacle is cleared; the second run must then reach everything the manifest still
        // lists.
        ASSERT_TRUE(c.block(Path(c.blocked), false));
        EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 0);
        EXPECT_EQ(prompts.value(1), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete");
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        EXPECT_FALSE(QFileInfo::exists(Path(icon)));
        EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
        EXPECT_EQ(UninstallString(), "");
        EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), "");
    }
}

// A run that fails partway, and then a second run, together leave exactly what one successful run
// leaves; between them, the manifest lists every entry that is still there.
TEST_F(Uninstaller, AfterAFailureTheManifestKeepsEveryEntryStillThereAndTheNextRunFinishes)
{
    const QString icon = "data-dirs/icons/hicolor/128x128/apps/quillmark-velarix3.png";
    // What a run without a failure leaves of what the manifest lists.
    QString uninstallString = InstallAfresh();
    // The manifest's files and folders right after an install, the set that is checked after each
    // run.
    const QStringList entries = ManifestEntries('F') + ManifestEntries('D');
    ASSERT_EQ(RunCommand(uninstallString, {"Yes", ""}), 0);
    // What survives a full run, such as the read-only manual, as the goal for the two-run path
    // below.
    const QStringList leftByOneRun = StillThere(entries);

    // A failure (a read-only icon) in a run that does not reach the factory folder: a link stands
    // in its place while the run goes.
    uninstallString = InstallAfresh();
    // A fresh install lists the same entries as before, so leftByOneRun can be reused as the goal.
    ASSERT_EQ(ManifestEntries('F') + ManifestEntries('D'), entries);
    const QString factory = Path("home/factory");
    // The factory folder is moved away and a link put in its place; the run does not act through
    // the link, so the factory settings survive this run.
    ASSERT_TRUE(QDir().rename(DataFolder(), factory));
    ASSERT_TRUE(QFile::link(factory, DataFolder()));
    // The read-only icon makes this run fail, with exit code 5.
    ASSERT_TRUE(QFile::setPermissions(Path(icon), QFileDevice::ReadOwner));

    EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 5);
    const QStringList stillThere = StillThere(entries);
    // Checks that the factory settings really were reached through a link that the run did not
    // follow.
    EXPECT_TRUE(stillThere.contains("data-dirs/Quillmark/Velarix 3/" + FactorySettings().value(0)));
    // After the failure the manifest holds just the entries still present, in the same order as
    // StillThere returns them.
    EXPECT_EQ(ManifestEntries('F') + ManifestEntries('D'), stillThere);

    // The link has to go before the real folder can be renamed back to its path.
    ASSERT_TRUE(QFile::remove(DataFolder()));
    ASSERT_TRUE(QDir().rename(factory, DataFolder()));
    ASSERT_TRUE(QFile::setPermissions(Path(icon), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 0);
    EXPECT_EQ(prompts.value(1), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete");
    // The second run leaves the same entries as one successful run, with nothing extra kept and
    // nothing more lost.
    EXPECT_EQ(StillThere(entries), leftByOneRun);
    EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
}

// A failure once the uninstall entry and the uninstaller are gone cannot be finished by running
// the uninstall again: the box names what is left, the manifest among it, to be removed by hand.
TEST_F(Uninstaller, FailureAfterTheUninstallerWentNamesWhatIsLeftToRemoveByHand)
{
    // Root as an ordinary user before the permission bits, which hold it back only so.
    const QString bound =
        geteuid() == 0 ? "setpriv --inh-caps=-dac_override,-fowner --bounding-set=-dac_override,-fowner " : "";
    // In each case a read-only folder blocks removal after the uninstaller and the uninstall entry
    // are gone, so the box can only ask for removal by hand.
    const struct
    {
        const char* name;
        // The folder made read-only, and a file put in it first, if any.
        QString locked;
        QString file;
        // What could not be removed and is left.
        QStringList left;
    } cases[] = {
        {"a read-only folder inside the program folder",
         "opt/Quillmark/Velarix 3/locked",
         "opt/Quillmark/Velarix 3/locked/own",
         {"opt/Quillmark/Velarix 3"}},
        // The install made the size folders of the product icon that the router's icons did not need.
        {"the read-only icon theme folder, which holds the size folders",
         "data-dirs/icons/hicolor",
         "",
         {"data-dirs/icons/hicolor/64x64", "data-dirs/icons/hicolor/128x128"}},
    };
    // Each case installs afresh, because the earlier case left a half-removed install behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uninstallString = InstallAfresh();
        QStringList left;
        for (const QString& path : c.left)
            left << Path(path);
        // In the first case the folder is new inside the program folder; in the second, mkpath
        // finds the existing theme folder.
        ASSERT_TRUE(QDir().mkpath(Path(c.locked)));
        if (!c.file.isEmpty()) {
            // A file inside the locked folder, so that folder cannot be emptied and removed.
            ASSERT_TRUE(QFile(Path(c.file)).open(QIODevice::WriteOnly));
        }
        // Read and search only: what is inside stays readable, but nothing can be removed from the
        // folder.
        ASSERT_TRUE(QFile::setPermissions(Path(c.locked), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

        // For root, bound drops the capabilities that would let it ignore the permission bits, so
        // the failure happens as it would for an ordinary user.
        EXPECT_EQ(RunCommand(bound + uninstallString, {"Yes", ""}), 5);
        // With two left paths A and B this builds "A could not be removed (error 5); B could not
        // be removed (error 5)".
        const QString failures = left.join(" could not be removed (error 5); ") + " could not be removed (error 5)";
        EXPECT_EQ(prompts.value(1).toStdString(),
                  ("box\tUninstall\tCritical\tOk\tNoButton\tVelarix 3 was not uninstalled completely: " + failures +
                   ". The uninstall entry or the uninstaller is already removed, so remove what is left by hand: " +
                   (left + QStringList {ManifestPath()}).join(", ") + ".")
                      .toStdString());
        EXPECT_EQ(UninstallString(), "");
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + "/quillmark-velarix3-uninstaller"));
        // The manifest stays, and the box names it, so the rest can still be found.
        EXPECT_TRUE(QFileInfo::exists(ManifestPath()));

        // The manifest still leads a run of the installer's own uninstall to what is left.
        ASSERT_TRUE(QFile::setPermissions(Path(c.locked),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Write permission restored; the procedure's own uninstall, led by the manifest, removes
        // what is left and then the manifest itself.
        EXPECT_EQ(UninstallProduct(InstalledProduct).GetOutcome(), UninstallResult::Outcome::Removed);
        for (const QString& path : left)
            EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
    }
}

// Root running with an ordinary user's environment still finds the install, removes all of it and
// makes nothing in that user's folders.
TEST_F(Uninstaller, RootWithAnotherUsersEnvironmentFindsAndRemovesTheProduct)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    UseAnotherUsersHomeAndRuntime(true);
    Install();
    const QString uninstallString = UninstallString();
    ASSERT_FALSE(uninstallString.isEmpty());
    // Only the Snapshot entries whose names start with "user-", so other changes do not affect the
    // comparison.
    const auto usersFolders = [this] {
        QMap<QString, QString> entries;
        for (const auto& [entry, description] : Snapshot().asKeyValueRange()) {
            if (entry.startsWith("user-"))
                entries.insert(entry, description);
        }
        return entries;
    };
    const QMap<QString, QString> before = usersFolders();

    // Run after the before snapshot is taken, so a cache folder or records copy made by it would
    // show up as a change.
    EXPECT_EQ(RunCommand(uninstallString, {"Yes", ""}), 0);
    EXPECT_EQ(prompts.value(1), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
    EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
    EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
    EXPECT_EQ(UninstallString(), "");
    EXPECT_EQ(Record("config-dirs", "Shared Components", "Sortwick/Velarix 3"), "");
    // Nothing is made in the user's folders: no cache folder, no copy of the records.
    EXPECT_EQ(usersFolders(), before);
}

// Answering No ends the run with exit code 0 after the question alone, with no second box and
// nothing changed.
TEST_F(Uninstaller, AnsweredNoRemovesNothing)
{
    Install();
    const QMap<QString, QString> before = Snapshot();
    EXPECT_EQ(RunCommand(UninstallString(), {"No"}), 0);
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(Changes(before, Snapshot()), QStringList());
}

// The folder of the desktop entries, gone since the install, has no database to update.
TEST_F(Uninstaller, WithoutTheDesktopEntryFolderCompletes)
{
    Install();
    // The whole desktop entry folder is removed, so the uninstall has no folder of desktop entries
    // to work in.
    ASSERT_TRUE(QDir(Path("data-dirs/applications")).removeRecursively());

    EXPECT_EQ(RunCommand(UninstallString(), {"Yes", ""}), 0);
    EXPECT_EQ(prompts.value(1).toStdString(), "box\tUninstall\tInformation\tOk\tNoButton\tUninstall Complete");
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
    EXPECT_FALSE(QFileInfo::exists(SortwickFolder()));
    EXPECT_FALSE(QFileInfo::exists(ManifestPath()));
    // Nothing makes the folder again on the uninstall's behalf.
    EXPECT_FALSE(QFileInfo::exists(Path("data-dirs/applications")));
}

// Runs that are refused, or that name a product that is not installed, show their box and change
// nothing.
TEST_F(Uninstaller, RefusedRunsChangeNothing)
{
    const struct
    {
        const char* name;
        QString arguments;
        int exitCode;
        QString box;
        // The box after the answer Yes: the product is not installed.
        QString notInstalledBox;
    } cases[] = {
        {"no product", "", 255,
         "box\tComing Soon!\tInformation\tOk\tNoButton\tComing Soon! The ability to double click and choose which "
         "product to uninstall!",
         ""},
        {"no rights", "\"Velarix 3\"", 220,
         "box\tUninstall\tCritical\tOk\tNoButton\tUninstall cannot proceed unless an Administrator is logged on. "
         "Please log on as an Administrator and try again",
         ""},
        {"a path for a product", "\"../../x\"", 0,
         "box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to uninstall ../../x?",
         "box\tUninstall\tInformation\tOk\tNoButton\t../../x is not installed, so nothing was removed."},
        {"an unknown product", "\"Velarix 9\"", 0,
         "box\tUninstall\tQuestion\tYes|No\tNoButton\tAre you sure you want to uninstall Velarix 9?",
         "box\tUninstall\tInformation\tOk\tNoButton\tVelarix 9 is not installed, so nothing was removed."},
    };
    // One install serves every case, since no case may change anything; each case compares its own
    // snapshots.
    Install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without rights: the program folder's root lies below an ordinary file.
        QStringList prefix;
        // The exit code 220 marks the case without rights; a root for the program folders beneath
        // an ordinary file cannot be made.
        if (c.exitCode == 220) {
            // Made before the before snapshot is taken, so this file is not counted as the run's
            // change.
            QFile(Path("ordinary")).open(QIODevice::WriteOnly);
            prefix << "QUILLMARK_OPT_DIR=\"" + Path("ordinary/opt") + "\"";
        }
        const QMap<QString, QString> before = Snapshot();
        EXPECT_EQ(RunCommand(CommandWith(c.arguments), {"Yes", ""}, prefix), c.exitCode);
        EXPECT_EQ(prompts.value(0), c.box);
        // Empty for the first two cases: no second box follows the refusal.
        EXPECT_EQ(prompts.value(1), c.notInstalledBox);
        EXPECT_EQ(Changes(before, Snapshot()), QStringList());
    }
}

// An uninstall started as the user nobody is refused with exit code 220 and a single box, and
// changes nothing.
TEST_F(Uninstaller, AnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become nobody";
    Install();
    // nobody may pass through the test folders to reach the program.
    for (QString folder = root; folder.startsWith(velarix::test::TestHome()); folder = QFileInfo(folder).path())
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7711));
    // Taken after the permission changes, so those changes are not counted as the run's.
    const QMap<QString, QString> before = Snapshot();
    EXPECT_EQ(RunCommand("setpriv --reuid=nobody --regid=nogroup --clear-groups " + UninstallString(), {"Yes", ""}, {},
                         65534),
              220);
    // The refusal comes before the question, so it is the only box shown.
    ASSERT_EQ(prompts.size(), 1);
    // Only the start is checked, so the rest of the refusal's wording may change.
    EXPECT_TRUE(prompts[0].startsWith("box\tUninstall\tCritical\tOk\tNoButton\tUninstall cannot proceed"));
    EXPECT_EQ(Changes(before, Snapshot()), QStringList());
}

// Records are pointed at folders outside the install, or at parts of it. The uninstall must still
// remove only what the manifest lists, and every snapshot change must be one of the installed
// items.
TEST_F(Uninstaller, RecordsPointingElsewhereDeleteNothingOutsideTheInstalledItems)
{
    const QString program = "installation/StandalonePath64";
    const QString router = "Sortwick/Velarix 3";
    const struct
    {
        const char* name;
        QString recordKey;
        QString folder;
        // Whether "Legacy" also lists the router's folder, which then stays.
        bool legacy;
    } cases[] = {
        {"/usr", program, "/usr", true},
        {"the home folder", program, "home", true},
        {"a folder outside the manifest", program, "opt/Quillmark/Other", true},
        {"the factory folder", program, "data-dirs/Quillmark/Velarix 3", true},
        {"the router's folder", program, "opt/Quillmark/Sortwick", true},
        {"the maker's folder", program, "opt/Quillmark", true},
        {"the program folder through a link", program, "home/program-link", true},
        {"the router's record naming the factory folder", router, "data-dirs/Quillmark/Velarix 3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallAfresh();
        // An absolute path such as /usr is used as it is; any other is taken from the test
        // folders.
        const QString folder = c.folder.startsWith('/') ? c.folder : Path(c.folder);
        // A folder the manifest does not list, with a file, beside the program folder; both must
        // survive.
        QDir().mkpath(Path("opt/Quillmark/Other"));
        QFile(Path("opt/Quillmark/Other/keep")).open(QIODevice::WriteOnly);
        QFile(Path("home/keep")).open(QIODevice::WriteOnly);
        // A link in home to the program folder; the link must remain afterwards, even though its
        // target is removed.
        QFile::link(ProgramFolder(), Path("home/program-link"));
        {
            // Both QSettings are destroyed at the closing brace, which writes their values to disk
            // before the uninstall runs.
            QSettings user(Path("config-home/Quillmark/Velarix 3.conf"), QSettings::IniFormat);
            QSettings machine(Path("config-dirs/Quillmark/Shared Components.conf"), QSettings::IniFormat);
            (c.recordKey == program ? user : machine).setValue(c.recordKey, folder);
            if (c.legacy)
                machine.setValue("Sortwick/Legacy", SortwickFolder());
        }
        // Taken after the records are changed, so the record edits are not counted as the run's
        // changes.
        const QMap<QString, QString> before = Snapshot();

        EXPECT_EQ(RunCommand(UninstallString(), {"Yes", ""}), 0);
        // The program goes with its folder, which the manifest lists, whatever the record names;
        // the manual stays, and so does the router while "Legacy" lists it.
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
        EXPECT_TRUE(QFileInfo::exists(DataFolder() + "/Velarix 3 Manual.pdf"));
        EXPECT_EQ(QFileInfo::exists(SortwickFolder() + "/sortwick"), c.legacy);
        EXPECT_TRUE(QFileInfo::exists(Path("opt/Quillmark/Other/keep")));
        EXPECT_TRUE(QFileInfo::exists(Path("home/keep")));
        EXPECT_TRUE(QFileInfo(Path("home/program-link")).isSymLink());
        EXPECT_TRUE(QFileInfo::exists("/usr/bin"));
        // A product icon, or a size folder or its apps folder that the install created for one.
        const auto productIconItem = [](const QString& changed) {
            for (const int size : ProductIconSizes) {
                const QString folder = QString("data-dirs/icons/hicolor/%1x%1").arg(size);
                if (changed == folder || changed == folder + "/apps" ||
                    changed == folder + "/apps/quillmark-velarix3.png")
                    return true;
            }
            return false;
        };
        // Every change is checked against the allowed items, so any removal outside the installed
        // items fails the test.
        for (const QString& changed : Changes(before, Snapshot())) {
            const bool routerItem = changed.startsWith("opt/Quillmark/Sortwick") ||
                                    changed == "config-dirs/mimeapps.list" ||
                                    changed == "data-dirs/applications/quillmark-sortwick.desktop";
            // Router items count as installed only when Legacy does not list the router folder,
            // since only then may the router go.
            const bool installedItem = changed.startsWith("opt/Quillmark/Velarix 3") || (!c.legacy && routerItem) ||
                                       changed.startsWith("data-dirs/Quillmark/Velarix 3/") ||
                                       changed == "data-dirs/applications/quillmark-velarix3.desktop" ||
                                       productIconItem(changed) || changed == "data-dirs/applications/mimeinfo.cache" ||
                                       changed.startsWith("config-dirs/Quillmark/");
            EXPECT_TRUE(installedItem) << changed.toStdString();
        }
    }
}

// A link inside an installed folder is removed by itself, and the folder or file it points to
// stays.
TEST_F(Uninstaller, LinkInsideAnInstalledFolderGoesAlone)
{
    Install();
    ASSERT_TRUE(QDir().mkpath(Path("outside/folder")));
    QFile(Path("outside/folder/keep")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(Path("outside/folder"), ProgramFolder() + "/link"));
    ASSERT_TRUE(QFile::link(Path("outside/folder/keep"), DataFolder() + "/ColorFilm/linked.f1s"));
    EXPECT_EQ(RunCommand(UninstallString(), {"Yes", ""}), 0);
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder()));
    // isSymLink, not exists, so that a link still present but pointing at a file that is gone
    // would be caught.
    EXPECT_FALSE(QFileInfo(DataFolder() + "/ColorFilm/linked.f1s").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(Path("outside/folder/keep")));
}

// Links put in the place of the factory folder, the maker's folder, a sub-folder or a manual must
// never lead the factory patterns into the user's own files.
TEST_F(Uninstaller, FactoryFolderPatternsActNeverThroughALink)
{
    // Someone's own files in "home/Velarix 3", which a link puts in the factory folder's place or
    // inside it.
    const QStringList ownFiles = {"a.pdf", "Pictures/x.jpg", "Pictures/y.png", "ColorFilm/Mine.f1s"};
    const struct
    {
        const char* name;
        QString link;
        QString target;
    } cases[] = {
        {"the factory folder", "data-dirs/Quillmark/Velarix 3", "home/Velarix 3"},
        {"the maker's data folder", "data-dirs/Quillmark", "home"},
        {"a sub-folder", "data-dirs/Quillmark/Velarix 3/Pictures", "home/Velarix 3/Pictures"},
        {"a manual", "data-dirs/Quillmark/Velarix 3/linked.pdf", "home/Velarix 3/a.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallAfresh();
        const QString own = Path("home/Velarix 3");
        for (const QString& file : ownFiles) {
            // The folders are made first: opening a file does not make its parent folders.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(own + "/" + file).path()));
            ASSERT_TRUE(QFile(own + "/" + file).open(QIODevice::WriteOnly));
        }
        // The installed folder is removed first, because a link cannot be made over an existing
        // folder; the manual case links a new name, so nothing is removed.
        if (QFileInfo(Path(c.link)).isDir()) {
            ASSERT_TRUE(QDir(Path(c.link)).removeRecursively());
        }
        ASSERT_TRUE(QFile::link(Path(c.target), Path(c.link)));

        // The exit code is not checked; the test asks only whether the user's files survive.
        UninstallProduct(InstalledProduct);
        for (const QString& file : ownFiles)
            EXPECT_TRUE(QFileInfo::exists(own + "/" + file)) << file.toStdString();
    }
}

// A shortcut recorded in the records is deleted only when it is a desktop entry directly in the
// desktop entry folder and the manifest also lists it.
TEST_F(Uninstaller, ShortcutsGoOnlyFromTheDesktopEntryFolderAndTheManifest)
{
    const QString applications = Path("data-dirs/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    ASSERT_TRUE(QDir().mkpath(Path("home")));
    const struct
    {
        const char* name;
        QString path;
        bool listed;
        bool deleted;
    } cases[] = {
        {"a listed desktop entry", applications + "/listed.desktop", true, true},
        {"an unlisted desktop entry", applications + "/unlisted.desktop", false, false},
        {"a listed file elsewhere", Path("etc/passwd"), true, false},
        {"a path that leaves the folder", applications + "/../../home/up.jpg", true, false},
        {"a path that leaves and comes back", applications + "/../applications/back.desktop", true, false},
        {"a link to a file elsewhere", applications + "/link.desktop", true, false},
    };
    const QString linkTarget = Path("home/target.jpg");
    // The records and the manifest are written here directly, so the uninstall finds entries that
    // the install never made.
    QSettings records(Path("config-home/Quillmark/Velarix 3.conf"), QSettings::IniFormat);
    InstallManifest manifest(InstalledProduct);
    for (const auto& c : cases) {
        if (c.path.endsWith("link.desktop")) {
            ASSERT_TRUE(QFile(linkTarget).open(QIODevice::WriteOnly));
            // The link is made inside the desktop entry folder and points elsewhere; it must not
            // be deleted through.
            ASSERT_TRUE(QFile::link(linkTarget, c.path));
        } else {
            // Some paths lie outside the desktop entry folder, so their parent folders may not
            // exist yet.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).path()));
            ASSERT_TRUE(QFile(c.path).open(QIODevice::WriteOnly));
        }
        // Each case's name becomes its own key, so no case's record overwrites another's.
        records.setValue("installation/shortcuts/" + QString(c.name), c.path);
        if (c.listed) {
            ASSERT_TRUE(manifest.AddFile(c.path));
        }
    }
    // Forces the records to disk; without this, the QSettings object, which is still alive, might
    // not have written them before the uninstall reads them.
    records.sync();

    UninstallProduct(InstalledProduct);
    for (const auto& c : cases)
        EXPECT_EQ(QFileInfo(c.path).exists() || QFileInfo(c.path).isSymLink(), !c.deleted) << c.name;
    // The file the link points to must survive whatever happens to the link.
    EXPECT_TRUE(QFileInfo::exists(linkTarget));
}

} // namespace
