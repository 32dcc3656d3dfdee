/*
 * Tests the Export and Send By E-Mail entries of the user tree's context menu on one user setting
 * whose name has non-ASCII letters and spaces. Export asks the prompts for a folder, copies the
 * file there under its own name and reports through a message box. The chosen folder is remembered
 * per filter in QSettings. SettingMail prepends a folder to PATH holding a shell script named
 * xdg-email, which writes each argument on its own line to the file in MAIL_RECORD and exits with
 * MAIL_EXIT_CODE. When no xdg-email is on PATH, the sender opens a mailto address that attaches
 * the file instead.
 */
#include "filter/SafeFileWriter.h"
#include "gui/DesktopOpener.h"
#include "library/MailSender.h"
#include "system/OpenAsUserWhoElevated.h"
#include "system/ReplacementFile.h"
#include "tests/library/SettingsTreeFixture.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QDesktopServices>
#include <QSettings>
#include <QStandardPaths>
#include <QUrlQuery>

#include <unistd.h>

namespace {

// Its Commit always fails, so an export through it must leave an existing destination untouched.
class FailingWriter : public SafeFileWriter
{
protected:
    bool Commit(ReplacementFile&) override { return false; }
};

// Receives the addresses that the desktop services open.
class AddressCatcher : public QObject
{
    Q_OBJECT

public slots:
    // Must be a slot, because setUrlHandler calls its handler by name.
    void Open(const QUrl& address) { addresses.append(address); }

public:
    QList<QUrl> addresses;
};

class SettingExport : public SettingsTreeTest
{
protected:
    SettingExport()
    {
        // The name has non-ASCII letters and spaces, so the copy and the mail argument must keep
        // the path exactly.
        source = WriteSetting(userFolder, "Own__Sky über Sée.f1s", "Sky über Sée", "Own", "", 22);
        MakeTrees();
        exportFolder = velarix::test::HomeFile("exports");
        QDir(exportFolder).removeRecursively();
        QDir().mkpath(exportFolder);
        // The chooser returns this folder until a test clears the answer.
        treePrompts.folderAnswer = exportFolder;
    }

    // Empty when no box was shown, so tests can compare it without checking the count first.
    QString LastBox() const { return treePrompts.boxes.empty() ? QString() : treePrompts.boxes.back().text; }

    // The export keeps the source's file name, category prefix included.
    QString Destination() const { return exportFolder + "/Own__Sky über Sée.f1s"; }

    QString source;
    QString exportFolder;
};

TEST_F(SettingExport, ChooserStartsInDocumentsThenInTheLastFolderOfTheFilter)
{
    RunMenuEntry("Sky über Sée", "Export");
    // With no remembered folder, the chooser starts in the Documents location.
    EXPECT_EQ(treePrompts.chooserFolders,
              QStringList(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    EXPECT_EQ(Read(Destination()), Read(source));
    EXPECT_EQ(LastBox(), "The setting file was exported successfully.");
    EXPECT_EQ(treePrompts.boxes.back().icon, QMessageBox::Information);
    EXPECT_EQ(treePrompts.boxes.back().caption, "Velarix 3");

    // With the answer cleared, the second run only shows which folder the chooser starts in: the
    // one saved by the first export.
    treePrompts.folderAnswer.clear();
    RunMenuEntry("Sky über Sée", "Export");
    EXPECT_EQ(treePrompts.chooserFolders.last(), exportFolder);
    QSettings settings;
    // Stored under this filter's key only; the other filter's key stays absent.
    EXPECT_EQ(settings.value("FilterDialog/ColorFilm/Export Folder").toString(), exportFolder);
    EXPECT_FALSE(settings.contains("FilterDialog/BlackAndWhite/Export Folder"));
}

TEST_F(SettingExport, ReplaceDeclinedOrAFailedCopyKeepsTheDestination)
{
    // A destination with different bytes already exists.
    QFile existing(Destination());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old bytes");
    existing.close();

    // Declining the replace question leaves the old bytes.
    treePrompts.answer = QMessageBox::No;
    RunMenuEntry("Sky über Sée", "Export");
    EXPECT_EQ(LastBox(),
              "'Sky über Sée' already exists. Would you like to replace it? This operation cannot be undone.");
    EXPECT_EQ(Read(Destination()), QByteArray("old bytes"));

    treePrompts.answer = QMessageBox::Yes;
    // The tree's copy now goes through FailingWriter, whose commit fails after the replacement is
    // confirmed.
    userTree->UseFileWriter(std::make_unique<FailingWriter>());
    RunMenuEntry("Sky über Sée", "Export");
    EXPECT_EQ(LastBox(), "The setting file could not be exported.");
    EXPECT_EQ(treePrompts.boxes.back().icon, QMessageBox::Warning);
    EXPECT_EQ(Read(Destination()), QByteArray("old bytes"));
    // After the failed write, only the original file remains in the folder.
    EXPECT_EQ(QDir(exportFolder).entryList(QDir::Files), QStringList("Own__Sky über Sée.f1s"));
}

TEST_F(SettingExport, RemovedSettingFileCannotBeExported)
{
    // With the source gone, the export shows the failure box and creates nothing.
    QFile::remove(source);
    RunMenuEntry("Sky über Sée", "Export");
    EXPECT_EQ(LastBox(), "The setting file could not be exported.");
    EXPECT_FALSE(QFile::exists(Destination()));
}

class SettingMail : public SettingExport
{
protected:
    SettingMail()
    {
        // Saved so the destructor can restore PATH and InstallStandIn can append it after the
        // test's folder.
        savedPath = qgetenv("PATH");
        binFolder = velarix::test::HomeFile("mail bin");
        QDir(binFolder).removeRecursively();
        QDir().mkpath(binFolder);
        // Removed so that a run which never calls the script leaves no record.
        record = velarix::test::HomeFile("mail-arguments");
        QFile::remove(record);
    }

    // Later tests run in the same process, so PATH, the exit-code variable and the mailto handler
    // are put back.
    ~SettingMail() override
    {
        qputenv("PATH", savedPath);
        qunsetenv("MAIL_EXIT_CODE");
        QDesktopServices::unsetUrlHandler("mailto");
    }

    // Puts a stand-in xdg-email first on PATH: it records its arguments and exits with the code.
    void InstallStandIn(int exitCode)
    {
        QFile script(binFolder + "/xdg-email");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // One printf line per argument, so a path with spaces shows as a single line only if it
        // was passed as a single argument.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$MAIL_RECORD\"\n"
                     "exit \"$MAIL_EXIT_CODE\"\n");
        script.close();
        // Without the owner execute bit the script could not be run.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("MAIL_RECORD", record.toLocal8Bit());
        qputenv("MAIL_EXIT_CODE", QByteArray::number(exitCode));
        // Prepended so this folder is searched before the system's.
        qputenv("PATH", binFolder.toLocal8Bit() + ":" + savedPath);
    }

    void SendAndWait()
    {
        // The spy is connected before the menu runs. Finished may arrive during RunMenuEntry, in
        // which case waiting would time out, hence the check.
        QSignalSpy finished(userTree->findChild<MailSender*>(), &MailSender::Finished);
        RunMenuEntry("Sky über Sée", "Send By E-Mail");
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(velarix::test::WaitLimitMilliseconds));
        }
    }

    QByteArray savedPath;
    QString binFolder;
    QString record;
};

TEST_F(SettingMail, PathArrivesAsOneArgument)
{
    InstallStandIn(0);
    SendAndWait();
    // Exactly two lines: the attach option, then the whole source path.
    EXPECT_EQ(QString::fromUtf8(Read(record)), "--attach\n" + source + "\n");
    // Exit code 0 shows no message box.
    EXPECT_TRUE(treePrompts.boxes.empty());
}

TEST_F(SettingMail, ExitCodeGivesItsMessage)
{
    InstallStandIn(3);
    SendAndWait();
    // A nonzero exit code is quoted in the message, shown as Critical with the product caption.
    EXPECT_EQ(LastBox(),
              "There was an error while attempting to send mail using the default mail program. (xdg-email error 3)");
    EXPECT_EQ(treePrompts.boxes.back().icon, QMessageBox::Critical);
    EXPECT_EQ(treePrompts.boxes.back().caption, "Velarix 3");
}

TEST_F(SettingMail, WithoutXdgEmailTheMailtoAddressIsOpened)
{
    // PATH holds only the empty bin folder, so xdg-email is not found.
    qputenv("PATH", binFolder.toLocal8Bit());
    AddressCatcher catcher;
    // Catches the mailto address instead of launching a mail program.
    QDesktopServices::setUrlHandler("mailto", &catcher, "Open");
    SendAndWait();
    ASSERT_EQ(catcher.addresses.size(), 1);
    EXPECT_EQ(catcher.addresses[0].scheme(), "mailto");
    // The attach item decodes back to the exact source path, spaces and accents included.
    EXPECT_EQ(QUrlQuery(catcher.addresses[0]).queryItemValue("attach", QUrl::FullyDecoded), source);
    EXPECT_TRUE(treePrompts.boxes.empty());

    // With no handler left the address cannot be opened, and the sender shows the library message.
    QDesktopServices::unsetUrlHandler("mailto");
    SendAndWait();
    EXPECT_EQ(LastBox(), "Unable to send mail.  The system was not able to load a required library. (xdg-email)");
}

// After an elevated start the mail fallback still runs as root, as xdg-email does: the attachment
// is root's file, which the user who elevated could not read.
TEST_F(SettingMail, AsRootAfterSudoTheMailtoAddressIsOpenedAsRoot)
{
    // Skipped unless the test runs as root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo";
    qputenv("PATH", binFolder.toLocal8Bit());
    // Marks the run as elevated by another user, as sudo does; the variable is restored when the
    // scope ends.
    const velarix::test::ScopedVariable mark("SUDO_UID", "65534");
    // Desktop opening goes through OpenAsUserWhoElevated. It is reset before the assertions, so a
    // failure cannot leave it set.
    DesktopOpener::SetUserOpener(OpenAsUserWhoElevated);
    AddressCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "Open");

    SendAndWait();

    DesktopOpener::SetUserOpener(nullptr);
    ASSERT_EQ(catcher.addresses.size(), 1);
    EXPECT_EQ(QUrlQuery(catcher.addresses[0]).queryItemValue("attach", QUrl::FullyDecoded), source);
    EXPECT_TRUE(treePrompts.boxes.empty());
}

} // namespace

#include "SettingExportTest.moc"
