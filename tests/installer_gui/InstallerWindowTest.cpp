// The installer's main window and pages, offscreen.
#include "InstallerPrompts.h"
#include "InstallerWizard.h"

#include "installer/InstallState.h"

#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QProgressBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The page widgets by the object name of one of their controls.
QWidget* PageOf(const InstallerWizard& wizard, const char* control)
{
    // Assumes the named control is a direct child of its page widget.
    return wizard.Find(control)->parentWidget();
}

// The middle of a word of a rich-text label, laid out as the label lays out its text.
QPoint WordPosition(const QLabel* label, const QString& word)
{
    // Rebuilds the label's text in a separate document with no margin, the label's font and the
    // label's width, so its lines break as the label's do.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(label->font());
    document.setHtml(label->text());
    document.setTextWidth(label->width());
    // Querying the size forces the layout, so block layouts have lines before lineForTextPosition
    // is called.
    document.documentLayout()->documentSize(); // lays the text out
    const QTextCursor found = document.find(word);
    const QTextBlock block = found.block();
    // Line positions are relative to the block, hence the subtraction of block.position().
    const QTextLine line = block.layout()->lineForTextPosition(found.selectionStart() - block.position());
    const qreal start = line.cursorToX(found.selectionStart() - block.position());
    const qreal end = line.cursorToX(found.selectionEnd() - block.position());
    // A word running from x 40 to x 100 on a line at y 20 with height 16 gives the point (70, 28).
    return QPointF((start + end) / 2, line.y() + line.height() / 2).toPoint();
}

void ExpectPlaces(const InstallerWizard& wizard)
{
    // Every place is derived from the fixed 600x450 size: Next sits 96 from the right and 32 from
    // the bottom, and Back sits 96 further left.
    const int w = 600;
    const int h = 450;
    EXPECT_EQ(wizard.Next()->geometry(), QRect(w - 96, h - 32, 80, 24));
    EXPECT_EQ(wizard.Back()->geometry(), QRect(w - 192, h - 32, 80, 24));
    EXPECT_EQ(wizard.Find("header")->geometry(), QRect(135, 7, w - 7 - 135, 30));
    // QRect built from two corners includes both of them: (128,32) to (599,409) is 472 by 378, the
    // width the registration test centres on.
    EXPECT_EQ(PageOf(wizard, "1002")->geometry(), QRect(QPoint(128, 32), QPoint(w - 1, h - 40 - 1)));
}

TEST(InstallerWindow, FixedWindowWithItsControlsInPlace)
{
    InstallerWizard wizard;
    EXPECT_EQ(wizard.window->windowTitle(), "Quillmark Velarix 3 Installation");
    EXPECT_EQ(wizard.window->size(), QSize(600, 450));
    EXPECT_EQ(wizard.window->minimumSize(), QSize(600, 450));
    EXPECT_EQ(wizard.window->maximumSize(), QSize(600, 450));
    // The window has a fixed size, so it has no maximise button but keeps the minimise button.
    EXPECT_FALSE(wizard.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(wizard.window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(wizard.Find("header")->font().pixelSize(), 18);
    ExpectPlaces(wizard);

    // The offscreen window system queues its answers in this process: one round of events takes them.
    wizard.window->showMinimized();
    QCoreApplication::processEvents();
    wizard.window->showNormal();
    QCoreApplication::processEvents();
    // After a minimise and restore, the size and every control's place must be unchanged.
    EXPECT_EQ(wizard.window->size(), QSize(600, 450));
    ExpectPlaces(wizard);
}

TEST(InstallerWindow, LicencePageAcceptsByItsBoxAndEnterNeedsNextEnabled)
{
    InstallerWizard wizard;
    ASSERT_EQ(wizard.states.GetState(), InstallState::License);
    EXPECT_EQ(wizard.Header(), "License Agreement");
    EXPECT_EQ(wizard.Next()->text(), "Next");
    EXPECT_EQ(wizard.Back()->text(), "Quit");
    EXPECT_TRUE(wizard.Back()->isEnabled());
    EXPECT_TRUE(PageOf(wizard, "1002")->isVisible());
    EXPECT_EQ(wizard.Find<QCheckBox>("1002")->text(), "I agree to the terms of the License");
    const QString licence = wizard.Find<QTextEdit>("1001")->toPlainText();
    EXPECT_TRUE(licence.startsWith("QUILLMARK VELARIX 3 SOFTWARE LICENSE AGREEMENT\nPlease read"));
    EXPECT_FALSE(licence.contains('\r'));

    // Next starts disabled, and Return does not move past the licence while it is disabled.
    EXPECT_FALSE(wizard.Next()->isEnabled());
    QTest::keyClick(wizard.window.get(), Qt::Key_Return);
    EXPECT_EQ(wizard.states.GetState(), InstallState::License);

    // AcceptLicence toggles the box: the first call accepts and enables Next, the second takes
    // both back.
    wizard.AcceptLicence();
    EXPECT_TRUE(wizard.model.IsLicenseAccepted());
    EXPECT_TRUE(wizard.Next()->isEnabled());
    wizard.AcceptLicence();
    EXPECT_FALSE(wizard.model.IsLicenseAccepted());
    EXPECT_FALSE(wizard.Next()->isEnabled());
    // Enter, like Return, does nothing while Next is disabled.
    QTest::keyClick(wizard.window.get(), Qt::Key_Enter);
    EXPECT_EQ(wizard.states.GetState(), InstallState::License);

    // Quit on the licence page ends the wizard; the page stays.
    wizard.Back()->click();
    EXPECT_EQ(wizard.states.GetState(), InstallState::End);
    // Quitting only marks the loop as ending; the pages stay as they were.
    EXPECT_TRUE(wizard.loop.IsQuitting());
    EXPECT_TRUE(PageOf(wizard, "1002")->isVisible());
}

TEST(InstallerWindow, TextsAndButtonsPerState)
{
    using namespace InstallState;
    const struct
    {
        int state;
        const char* header;
        const char* next;
        const char* back;
        bool backEnabled;
        const char* pageControl;
    } rows[] = {
        {Register, "Please Register Your Software", "Quit", "Back", true, "1008"},
        {Failed, "Error", "Quit", "Back", true, "1024"},
        {NotAllowed, "Not an Administrator", "Quit", "Quit", false, "1024"},
    };
    for (const auto& row : rows) {
        InstallerWizard wizard;
        wizard.AcceptLicence();
        // ChangeState returns the state it reached, so the assertion ensures each row really tests
        // its own state.
        ASSERT_EQ(ChangeState(wizard.model, wizard.states, row.state), row.state);
        EXPECT_EQ(wizard.Header(), row.header) << row.state;
        EXPECT_EQ(wizard.Next()->text(), row.next) << row.state;
        EXPECT_EQ(wizard.Back()->text(), row.back) << row.state;
        EXPECT_TRUE(wizard.Next()->isEnabled()) << row.state;
        EXPECT_EQ(wizard.Back()->isEnabled(), row.backEnabled) << row.state;
        // Several controls share a name, and the Failed and NotAllowed rows both use 1024, so any
        // one visible within the window is enough; isVisibleTo works even while the window itself
        // is not shown.
        const QList<QWidget*> pages = wizard.window->findChildren<QWidget*>(row.pageControl);
        EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [](QWidget* control) {
            return control->isVisibleTo(control->window());
        })) << row.state;
        EXPECT_FALSE(PageOf(wizard, "1002")->isVisible()) << row.state;
    }
}

TEST(InstallerWindow, InstallingPageDisablesBothButtonsAndEndsOnTheRegistrationPage)
{
    InstallerPrompts prompts;
    InstallerWizard wizard;
    wizard.AcceptLicence();
    QStringList seen;
    // The zero timer fires inside the installation that Return starts, capturing the page while
    // the installation runs.
    QTimer::singleShot(0, wizard.window.get(), [&] {
        seen << QString::number(wizard.states.GetState()) << wizard.Header() << wizard.Next()->text()
             << QString::number(wizard.Next()->isEnabled()) << QString::number(wizard.Back()->isEnabled())
             << QString::number(PageOf(wizard, "1007")->isVisible());
    });
    QTest::keyClick(wizard.window.get(), Qt::Key_Return);
    // States are recorded as numbers and flags as 0 or 1: both buttons disabled, the progress page
    // visible.
    EXPECT_EQ(seen, (QStringList {"5", "Installer is Copying Files...", "Next", "0", "0", "1"}));
    EXPECT_EQ(wizard.states.GetState(), InstallState::Register);
    // The label keeps its last text after the progress page is hidden.
    EXPECT_EQ(wizard.Find<QLabel>("1007")->text(), "done");
    EXPECT_FALSE(PageOf(wizard, "1007")->isVisible());
    EXPECT_TRUE(prompts.prompts.isEmpty());

    // Back leads to the licence, still accepted, and Next installs once more.
    wizard.Back()->click();
    EXPECT_EQ(wizard.states.GetState(), InstallState::License);
    // Going back from registration clears the install-done flag, so Next installs again.
    EXPECT_FALSE(wizard.model.IsInstallDone());
    wizard.Next()->click();
    EXPECT_EQ(wizard.states.GetState(), InstallState::Register);
}

TEST(InstallerWindow, RegistrationButtonAndSupportLinkOpenTheirAddresses)
{
    InstallerPrompts prompts;
    InstallerWizard wizard;
    wizard.AcceptLicence();
    ChangeState(wizard.model, wizard.states, InstallState::Register);
    auto* registerNow = wizard.Find<QPushButton>("1008");
    EXPECT_EQ(registerNow->text(), "Register Now");
    EXPECT_EQ(registerNow->size(), QSize(100, 24));
    // Centred on the 472-wide page: (472 - 100) / 2 = 186.
    EXPECT_EQ(registerNow->x(), (472 - 100) / 2);
    EXPECT_EQ(registerNow->y(), 220);
    EXPECT_TRUE(wizard.Find<QTextBrowser>("1023")->toPlainText().contains("technical support"));
    registerNow->click();
    EXPECT_EQ(prompts.prompts, QStringList {"web: https://www.quillmark.example/velarix/register"});
    EXPECT_EQ(wizard.states.GetState(), InstallState::Register);

    prompts.prompts.clear();
    ChangeState(wizard.model, wizard.states, InstallState::Failed);
    // Several controls are named 1024; the first is taken as the failure notice.
    auto* notice = wizard.window->findChildren<QLabel*>("1024").first();
    EXPECT_EQ(notice->text(), "There was a problem installing your software. Please close all programs that use "
                              "Quillmark software and try again or <A HREF=\"https://www.quillmark.example/support\">"
                              "contact Quillmark for technical support.</A>");
    // A click on the link, then Enter with the link focused.
    QTest::mouseClick(notice, Qt::LeftButton, {}, WordPosition(notice, "technical"));
    notice->setFocus(Qt::TabFocusReason);
    // Tab moves focus from the label onto the link within it, so the label keeps focus.
    QTest::keyClick(notice, Qt::Key_Tab); // onto the link
    ASSERT_TRUE(notice->hasFocus());
    QTest::keyClick(notice, Qt::Key_Return);
    // The click and the Enter each open the address once, giving two identical records.
    EXPECT_EQ(prompts.prompts, QStringList(2, "web: https://www.quillmark.example/support"));
    EXPECT_EQ(wizard.states.GetState(), InstallState::Failed);
}

TEST(InstallerWindow, UserWhoMayNotChangeTheSystemFoldersIsToldToRunAsRoot)
{
    const QString blocker = velarix::test::HomeFile("opt-blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScopedEnvironment blocked("QUILLMARK_OPT_DIR", (blocker + "/below").toLocal8Bit());
    InstallerWizard wizard;
    EXPECT_EQ(wizard.states.GetState(), InstallState::NotAllowed);
    EXPECT_EQ(wizard.Header(), "Not an Administrator");
    QLabel* notice = nullptr;
    // Several labels share this name; the last visible one is taken as the notice.
    for (QLabel* label : wizard.window->findChildren<QLabel*>("1024"))
        if (label->isVisible())
            notice = label;
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().startsWith("You must run the installer as root (for example with sudo) to install "
                                          "this software. Please start it as root and try again or <A HREF="));
    // On this page only Next, labelled Quit, works, and it ends the wizard.
    EXPECT_FALSE(wizard.Back()->isEnabled());
    wizard.Next()->click();
    EXPECT_EQ(wizard.states.GetState(), InstallState::End);
    EXPECT_TRUE(wizard.loop.IsQuitting());
}

TEST(InstallerWindow, AltBShowsTheBillOfMaterials)
{
    InstallerPrompts prompts;
    InstallerWizard wizard;
    // Alt+B works on the licence page, shows its box, and leaves the state unchanged.
    QTest::keyClick(wizard.window.get(), Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(prompts.prompts, QStringList {"Bill of Materials | information | quillmark-velarix3 version 3.0.6.1114\n"
                                            "sortwick version 1.1.2.0\n"
                                            "quillmark-velarix3-uninstaller version 1.0.0.2\n"});
    EXPECT_EQ(wizard.states.GetState(), InstallState::License);
}

} // namespace
