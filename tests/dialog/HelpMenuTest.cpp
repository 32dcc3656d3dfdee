// The manual and the web pages open through the desktop's URL handlers; a failure is reported.
#include "filter/ProductIdentity.h"
#include "system/Folders.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/dialog/DialogFixture.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// Receives the addresses the dialog opens.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QStringList opened;

public slots:
    void Open(const QUrl& address) { opened << address.toString(); }
};

TEST_F(DialogTest, TheManualAndTheWebPagesReachTheDesktopsHandlers)
{
    PageDialog& shown = OpenDialog();
    UrlCatcher catcher;
    for (const char* scheme : {"file", "http"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "Open");

    for (void (FilterDialog::*command)() :
         {&FilterDialog::Help, &FilterDialog::OnHelpMenuVideoTutorials, &FilterDialog::OnHelpMenuQuillmarkHomePage,
          &FilterDialog::OnHelpMenuProductHomePage, &FilterDialog::OnHelpMenuOnlineForum,
          &FilterDialog::OnHelpMenuSupportWebPage})
        (shown.*command)();

    for (const char* scheme : {"file", "http"})
        QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(catcher.opened,
              QStringList(
                  {QUrl::fromLocalFile(GetCommonDataFolder() + "/Quillmark/Velarix 3/Velarix 3 Manual.pdf").toString(),
                   "http://www.quillmark.example/velarix/velarix_tutorials.aspx", "http://www.quillmark.example/",
                   "http://www.quillmark.example/velarix", "http://forums.quillmark.example/",
                   "http://www.quillmark.example/support"}));
}

TEST_F(DialogTest, AManualThatCannotBeOpenedIsNamedInAWarning)
{
    RecordingPrompts prompts;
    PageDialog& shown = OpenDialog();

    shown.Help();

    const QString path = GetCommonDataFolder() + "/Quillmark/Velarix 3/Velarix 3 Manual.pdf";
    EXPECT_EQ(prompts.events, QStringList({"warning: Velarix 3 | Unable to open '" + path + "'."}));
}

} // namespace

#include "HelpMenuTest.moc"
