// The manual and the web pages open through the desktop's URL handlers; a failure is reported.
#include "filter/ProductIdentity.h"
#include "gui/DesktopOpener.h"
#include "system/Folders.h"
#include "system/OpenAsUserWhoElevated.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/dialog/DialogFixture.h"
#include "tests/support/DesktopDataFolders.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/StandInOpener.h"
#include "tests/support/TestEnvironment.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <unistd.h>

namespace {

QString ManualPath()
{
    return GetCommonDataFolder() + "/Quillmark/Velarix 3/Velarix 3 Manual.pdf";
}

// Receives the addresses the dialog opens, answering that each was opened, as the desktop's
// opener does before it has looked at the file.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char* scheme : {"file", "http"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~UrlCatcher() override
    {
        for (const char* scheme : {"file", "http"})
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QStringList opened;

public slots:
    void Open(const QUrl& address) { opened << address.toString(); }
};

TEST_F(DialogTest, TheManualAndTheWebPagesReachTheDesktopsHandlers)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ManualPath()).path()));
    QFile manual(ManualPath());
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    RecordingPrompts prompts;
    PageDialog& shown = OpenDialog();
    UrlCatcher catcher;

    for (void (FilterDialog::*command)() :
         {&FilterDialog::Help, &FilterDialog::OnHelpMenuVideoTutorials, &FilterDialog::OnHelpMenuQuillmarkHomePage,
          &FilterDialog::OnHelpMenuProductHomePage, &FilterDialog::OnHelpMenuOnlineForum,
          &FilterDialog::OnHelpMenuSupportWebPage})
        (shown.*command)();

    manual.remove();
    EXPECT_EQ(catcher.opened,
              QStringList({QUrl::fromLocalFile(ManualPath()).toString(),
                           "http://www.quillmark.example/velarix/velarix_tutorials.aspx",
                           "http://www.quillmark.example/", "http://www.quillmark.example/velarix",
                           "http://forums.quillmark.example/", "http://www.quillmark.example/support"}));
    EXPECT_TRUE(prompts.events.isEmpty()) << prompts.events.join('\n').toStdString();
}

// As root started through sudo, F1 hands the manual to the desktop's opener as the user who
// elevated, never as root.
TEST_F(DialogTest, AsRootAfterSudoTheManualOpensAsTheUserWhoElevated)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(ManualPath()).path()));
    QFile manual(ManualPath());
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    const velarix::test::StandInOpener opener("help-opener", 65534);
    const velarix::test::ScopedVariable path("PATH", opener.Folder() + ":/usr/bin:/bin");
    const velarix::test::ScopedVariable mark("SUDO_UID", "65534");
    DesktopOpener::SetUserOpener(OpenAsUserWhoElevated);
    RecordingPrompts prompts;
    PageDialog& shown = OpenDialog();

    shown.Help();

    DesktopOpener::SetUserOpener(nullptr);
    EXPECT_TRUE(prompts.events.isEmpty()) << prompts.events.join('\n').toStdString();
    opener.Release();
    const std::optional<velarix::test::OpenerRecord> record = opener.WaitForRecord();
    manual.remove();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->userId.toStdString(), "65534");
    EXPECT_EQ(record->address, QUrl::fromLocalFile(ManualPath()).toString(QUrl::FullyEncoded));
}

TEST_F(DialogTest, AManualThatIsNotThereIsNamedInAWarningAndNotHandedOn)
{
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in its place" : "missing");
        if (folder) {
            ASSERT_TRUE(QDir().mkpath(ManualPath()));
        }
        RecordingPrompts prompts;
        PageDialog& shown = OpenDialog();
        UrlCatcher catcher;

        shown.Help();

        EXPECT_EQ(prompts.events, QStringList({"warning: Velarix 3 | Unable to open '" + ManualPath() + "'."}));
        EXPECT_TRUE(catcher.opened.isEmpty());
        QDir().rmdir(ManualPath());
    }
}

// A desktop whose list of data folders starts with folders of its own (GNOME's, or flatpak's
// exports): the manual of the first entry that holds the product folder goes to the desktop's
// opener; with no entry holding it, the warning names the manual in the first entry.
TEST_F(DialogTest, TheManualIsTheOneInTheFirstDataFolderThatHoldsTheProductFolder)
{
    for (const velarix::test::DesktopDataFolders& desktop :
         velarix::test::DesktopDataFolderCases(velarix::test::HomeFile("desktop-lists"))) {
        SCOPED_TRACE(desktop.name);
        const QString product = desktop.Prepare();
        const QString manual = product + "/Velarix 3 Manual.pdf";
        if (!product.isEmpty()) {
            QFile file(manual);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const velarix::test::ScopedVariable dirs("XDG_DATA_DIRS", desktop.list);
        RecordingPrompts prompts;
        PageDialog& shown = OpenDialog();
        UrlCatcher catcher;

        shown.Help();

        if (product.isEmpty()) {
            EXPECT_EQ(prompts.events, QStringList({"warning: Velarix 3 | Unable to open '" + desktop.first +
                                                   "/Quillmark/Velarix 3/Velarix 3 Manual.pdf'."}));
            EXPECT_EQ(catcher.opened, QStringList());
        } else {
            EXPECT_EQ(prompts.events, QStringList());
            EXPECT_EQ(catcher.opened, QStringList({QUrl::fromLocalFile(manual).toString()}));
        }
    }
}

} // namespace

#include "HelpMenuTest.moc"
